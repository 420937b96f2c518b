// The window's own keys: Alt+Enter, F12, Alt+Pause, Alt+F12, Ctrl+F11 and Ctrl+F12;
// everything else, F8, F10 and Pause above all, is the program's.
#include "platform/host/sdl/host_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using host::HostKey;

TEST(HostKeys, OnlyTheWindowsOwnCombinationsAreKeptFromTheProgram) {
    struct Case {
        SDL_Scancode scancode;
        uint16_t modifiers;
        HostKey expected;
    };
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
        EXPECT_EQ(host::hostKeyFor(c.scancode, c.modifiers), c.expected)
            << SDL_GetScancodeName(c.scancode) << " with modifiers " << c.modifiers;
    }
}

// The table the help lists is the one the window reads: each chord, pressed, is its key, and
// every key of the window has a chord there.
TEST(HostKeys, TheTableTheHelpListsIsWhatTheWindowReads) {
    std::set<HostKey> listed;
    for (const host::HostKeyEntry& entry : host::hostKeyTable()) {
        std::string chord(entry.chord);
        int modifiers = KMOD_NONE;
        for (const auto& [prefix, modifier] :
             {std::pair{"Alt+", KMOD_LALT}, std::pair{"Ctrl+", KMOD_LCTRL}}) {
            if (chord.starts_with(prefix)) {
                chord.erase(0, std::string(prefix).size());
                modifiers |= modifier;
            }
        }
        // The help names the keys as their caps do; SDL calls Enter "Return".
        const SDL_Scancode scancode =
            SDL_GetScancodeFromName(chord == "Enter" ? "Return" : chord.c_str());
        ASSERT_NE(scancode, SDL_SCANCODE_UNKNOWN) << entry.chord;
        EXPECT_EQ(host::hostKeyFor(scancode, static_cast<uint16_t>(modifiers)), entry.key)
            << entry.chord;
        EXPECT_TRUE(listed.insert(entry.key).second) << entry.chord << " lists a key twice";
    }
    for (auto key = static_cast<int>(HostKey::toggleFullscreen);
         key <= static_cast<int>(HostKey::faster); ++key) {
        EXPECT_TRUE(listed.count(static_cast<HostKey>(key))) << "HostKey " << key;
    }
}

}  // namespace
