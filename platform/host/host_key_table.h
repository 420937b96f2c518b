// The keys the window keeps for itself, each with what it does, in the order the help lists
// them; every other key goes to the BIOS buffer. None of them is F8 or F10 with or without a
// modifier, which the demo reads; F12 and F11 are keys the demo never reads. The window
// reads them from SDL's key events (sdl/host_keys.h); --help, the manual page and the
// documents list them from here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

struct HostKeyEntry {
    HostKey key;
    std::string_view chord;  // "Alt+Enter": modifiers, then the key as SDL names it
    std::string_view effect;
    std::string_view more;  // said after the effect where there is room (the manual page)
};
std::span<const HostKeyEntry> hostKeyTable();

}  // namespace host
