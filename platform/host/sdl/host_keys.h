// The keys the window keeps for itself; every other key goes to the BIOS buffer. None of
// them is F8 or F10, which the demo reads, and F12 is one the demo never reads.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace host {

enum class HostKey : uint8_t {
    none,              // the program's
    toggleFullscreen,  // Alt+Enter
    screenshot,        // F12
};

HostKey hostKeyFor(SDL_Scancode scancode, uint16_t modifiers);

}  // namespace host
