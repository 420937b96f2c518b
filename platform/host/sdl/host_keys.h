// The keys the window keeps for itself; every other key goes to the BIOS buffer. None of
// them is F8 or F10 with or without a modifier, which the demo reads; F12 and F11 are keys
// the demo never reads.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace host {

enum class HostKey : uint8_t {
    none,              // the program's
    toggleFullscreen,  // Alt+Enter
    screenshot,        // F12
    pause,             // Alt+Pause: the whole machine stops, and goes on
    fastForward,       // Alt+F12: as fast as the host allows, and back
    slower,            // Ctrl+F11: the machine's speed a step down
    faster,            // Ctrl+F12: a step up
};

HostKey hostKeyFor(SDL_Scancode scancode, uint16_t modifiers);

}  // namespace host
