// The window's own keys: Alt+Enter, F12, Alt+Pause, Alt+F12, Ctrl+F11 and Ctrl+F12;
// everything else, F8, F10 and Pause above all, is the program's.
#include "platform/host/sdl/host_keys.h"

#include <gtest/gtest.h>

namespace {

using host::HostKey;

// A result of none leaves the key to the program, so the rows expecting none matter as much as the
// others: a combination claimed by mistake would never reach it.
TEST(HostKeys, OnlyTheWindowsOwnCombinationsAreKeptFromTheProgram) {
    struct Case {
        SDL_Scancode scancode;
        // A mask of SDL's KMOD bits, with left and right Alt or Ctrl as separate bits. Lock bits
        // can be set too, so the mask cannot simply be compared with one value: F12 with KMOD_NUM
        // is still a screenshot.
        uint16_t modifiers;
        HostKey expected;
    };
    // F12 means three things by its modifier: alone a screenshot, with Alt fastForward, with Ctrl
    // faster. Return and keypad Enter both switch fullscreen, but only with Alt.
    const Case cases[] = {
        {SDL_SCANCODE_RETURN, KMOD_LALT, HostKey::toggleFullscreen},
        {SDL_SCANCODE_RETURN, KMOD_RALT, HostKey::toggleFullscreen},
        {SDL_SCANCODE_KP_ENTER, KMOD_LALT | KMOD_NUM, HostKey::toggleFullscreen},
        {SDL_SCANCODE_F12, KMOD_NONE, HostKey::screenshot},
        {SDL_SCANCODE_F12, KMOD_NUM, HostKey::screenshot},
        {SDL_SCANCODE_F12, KMOD_LALT, HostKey::fastForward},
        {SDL_SCANCODE_F12, KMOD_LCTRL, HostKey::faster},
        {SDL_SCANCODE_F11, KMOD_RCTRL, HostKey::slower},
        {SDL_SCANCODE_PAUSE, KMOD_LALT, HostKey::pause},
        // The PC's own Pause and Break, and F11 with Alt or alone, are the program's.
        {SDL_SCANCODE_PAUSE, KMOD_NONE, HostKey::none},
        {SDL_SCANCODE_PAUSE, KMOD_LCTRL, HostKey::none},
        {SDL_SCANCODE_F11, KMOD_LALT, HostKey::none},
        {SDL_SCANCODE_F8, KMOD_LCTRL, HostKey::none},
        {SDL_SCANCODE_F8, KMOD_LALT, HostKey::none},
        {SDL_SCANCODE_F10, KMOD_LCTRL, HostKey::none},
        {SDL_SCANCODE_RETURN, KMOD_NONE, HostKey::none},
        {SDL_SCANCODE_RETURN, KMOD_LCTRL, HostKey::none},
        {SDL_SCANCODE_F8, KMOD_NONE, HostKey::none},
        {SDL_SCANCODE_F10, KMOD_NONE, HostKey::none},
        {SDL_SCANCODE_F10, KMOD_LALT, HostKey::none},
        {SDL_SCANCODE_F11, KMOD_NONE, HostKey::none},
        {SDL_SCANCODE_SPACE, KMOD_LALT, HostKey::none},
        {SDL_SCANCODE_Z, KMOD_NONE, HostKey::none},
        {SDL_SCANCODE_KP_PLUS, KMOD_NONE, HostKey::none},
    };
    for (const Case& c : cases) {
        // The key's name and mask are printed on failure, since the loop's line alone would not
        // tell which row failed.
        EXPECT_EQ(host::hostKeyFor(c.scancode, c.modifiers), c.expected)
            << SDL_GetScancodeName(c.scancode) << " with modifiers " << c.modifiers;
    }
}

}  // namespace
