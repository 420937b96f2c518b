// The window's keys of the host's actions: Alt+Enter, F12, Alt+Pause, Alt+F12, Ctrl+F11 and
// Ctrl+F12; everything else, F8, F10 and Pause above all, is the program's.
#include "platform/host/sdl/host_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using host::HostAction;

std::optional<HostAction> pressed(SDL_Scancode scancode, uint16_t modifiers) {
    host::WindowActionKeys keys;
    SDL_Keysym key{};
    key.scancode = scancode;
    key.mod = modifiers;
    return keys.press(key);
}

TEST(HostKeys, OnlyTheWindowsOwnCombinationsAreKeptFromTheProgram) {
    struct Case {
        SDL_Scancode scancode;
        uint16_t modifiers;
        std::optional<HostAction> expected;
    };
    const Case cases[] = {
        {SDL_SCANCODE_RETURN, KMOD_LALT, HostAction::toggleFullscreen},
        {SDL_SCANCODE_RETURN, KMOD_RALT, HostAction::toggleFullscreen},
        {SDL_SCANCODE_KP_ENTER, KMOD_LALT | KMOD_NUM, HostAction::toggleFullscreen},
        {SDL_SCANCODE_F12, KMOD_NONE, HostAction::screenshot},
        {SDL_SCANCODE_F12, KMOD_NUM, HostAction::screenshot},
        {SDL_SCANCODE_F12, KMOD_LALT, HostAction::fastForward},
        {SDL_SCANCODE_F12, KMOD_LCTRL | KMOD_LALT, HostAction::fastForward},
        {SDL_SCANCODE_F12, KMOD_LCTRL, HostAction::faster},
        {SDL_SCANCODE_F11, KMOD_RCTRL, HostAction::slower},
        {SDL_SCANCODE_PAUSE, KMOD_LALT, HostAction::pause},
        {SDL_SCANCODE_F11, KMOD_NONE, HostAction::saveMoment},
        {SDL_SCANCODE_BACKSPACE, KMOD_LALT, HostAction::rewind},
        {SDL_SCANCODE_LEFT, KMOD_RALT, HostAction::jumpBack},
        {SDL_SCANCODE_RIGHT, KMOD_LCTRL | KMOD_LALT, HostAction::jumpForward},
        // The PC's own Pause and Break, F11 with Alt, Backspace and the arrows alone or
        // with Ctrl are the program's.
        {SDL_SCANCODE_PAUSE, KMOD_NONE, std::nullopt},
        {SDL_SCANCODE_PAUSE, KMOD_LCTRL, std::nullopt},
        {SDL_SCANCODE_F11, KMOD_LALT, std::nullopt},
        {SDL_SCANCODE_F11, KMOD_LCTRL | KMOD_LALT, std::nullopt},
        {SDL_SCANCODE_F8, KMOD_LCTRL, std::nullopt},
        {SDL_SCANCODE_F8, KMOD_LALT, std::nullopt},
        {SDL_SCANCODE_F10, KMOD_LCTRL, std::nullopt},
        {SDL_SCANCODE_RETURN, KMOD_NONE, std::nullopt},
        {SDL_SCANCODE_RETURN, KMOD_LCTRL, std::nullopt},
        {SDL_SCANCODE_F8, KMOD_NONE, std::nullopt},
        {SDL_SCANCODE_F10, KMOD_NONE, std::nullopt},
        {SDL_SCANCODE_F10, KMOD_LALT, std::nullopt},
        {SDL_SCANCODE_BACKSPACE, KMOD_NONE, std::nullopt},
        {SDL_SCANCODE_LEFT, KMOD_NONE, std::nullopt},
        {SDL_SCANCODE_RIGHT, KMOD_LCTRL, std::nullopt},
        {SDL_SCANCODE_SPACE, KMOD_LALT, std::nullopt},
        {SDL_SCANCODE_Z, KMOD_NONE, std::nullopt},
        {SDL_SCANCODE_KP_PLUS, KMOD_NONE, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pressed(c.scancode, c.modifiers), c.expected)
            << SDL_GetScancodeName(c.scancode) << " with modifiers " << c.modifiers;
    }
}

// The chords the help lists are the ones the window reads: each, pressed, is its action, and
// every key the table names is one SDL knows.
TEST(HostKeys, TheChordsTheHelpListsAreWhatTheWindowReads) {
    for (const host::HostActionInfo& info : host::hostActionTable()) {
        for (const host::KeyChord& chord : info.window) {
            EXPECT_TRUE(chord.key.empty() ||
                        SDL_GetScancodeFromName(std::string(chord.key).c_str()) !=
                            SDL_SCANCODE_UNKNOWN)
                << chord.key;
        }
        if (info.window[0].key.empty()) {
            continue;
        }
        std::string chord(info.keys);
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
        ASSERT_NE(scancode, SDL_SCANCODE_UNKNOWN) << info.keys;
        EXPECT_EQ(pressed(scancode, static_cast<uint16_t>(modifiers)), info.action) << info.keys;
    }
}

}  // namespace
