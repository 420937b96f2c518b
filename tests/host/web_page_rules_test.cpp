// The web page's rules that plain C++ decides: the browser's key codes and what its screen
// reader is given of the demo's texts (its URL query is a spelling of the launcher's options:
// tests/app/options_test.cpp; the visitor's files: tests/app/page_overlay_test.cpp).
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/host/host_actions.h"
#include "platform/host/web/dom_keys.h"
#include "platform/host/web/shown_text.h"

namespace {

using pc::Key;

TEST(DomKeys, CodesNameKeyPositions) {
    // The codes name places on the keyboard, not the characters typed, so the user's layout plays
    // no part. The digit row and the number pad are told apart, as are the two Enter keys.
    const std::vector<std::pair<std::string, Key>> cases = {
        {"KeyA", Key::a},
        {"KeyZ", Key::z},
        {"Digit1", Key::digit1},
        {"Digit0", Key::digit0},
        {"F1", Key::f1},
        {"F10", Key::f10},
        {"F12", Key::f12},
        {"ArrowLeft", Key::left},
        {"NumpadAdd", Key::keypadPlus},
        {"Numpad8", Key::keypad8},
        {"NumpadEnter", Key::keypadEnter},
        {"Escape", Key::escape},
        {"Space", Key::space},
        {"Quote", Key::apostrophe},
        {"Delete", Key::del},
    };
    for (const auto& [code, key] : cases) {
        EXPECT_EQ(host::pcKeyFromDomCode(code), key) << code;
    }
    // The whole code has to match: a bare prefix, a small letter, a second letter, a number
    // outside F1 to F12 and a leading zero are all refused. The last four are real codes or
    // placeholders with no key to give.
    for (const char* code : {"", "Key", "Keya", "KeyAA", "F0", "F13", "F01", "Digit", "ShiftLeft",
                             "MetaLeft", "Fn", "Unidentified"}) {
        EXPECT_FALSE(host::pcKeyFromDomCode(code)) << code;
    }
}

TEST(DomKeys, EveryPcKeyHasACode) {
    // A set, so that two codes for one key count once and cannot hide a key that no code reaches.
    std::set<Key> reached;
    std::vector<std::string> codes;
    for (char c = 'A'; c <= 'Z'; ++c) {
        codes.push_back(std::string("Key") + c);
    }
    for (char c = '0'; c <= '9'; ++c) {
        codes.push_back(std::string("Digit") + c);
        codes.push_back(std::string("Numpad") + c);
    }
    for (int n = 1; n <= 12; ++n) {
        codes.push_back("F" + std::to_string(n));
    }
    for (const char* code :
         {"Escape",       "Minus",          "Equal",     "Backspace",     "Tab",
          "BracketLeft",  "BracketRight",   "Enter",     "Semicolon",     "Quote",
          "Backquote",    "Backslash",      "Comma",     "Period",        "Slash",
          "Space",        "NumpadSubtract", "NumpadAdd", "NumpadDecimal", "NumpadEnter",
          "NumpadDivide", "NumpadMultiply", "ArrowUp",   "ArrowDown",     "ArrowLeft",
          "ArrowRight",   "Home",           "End",       "PageUp",        "PageDown",
          "Insert",       "Delete"}) {
        codes.emplace_back(code);
    }
    for (const auto& code : codes) {
        // A code without a key is passed over here; if no other code gives the key it was meant
        // for, the count below comes out short.
        if (auto key = host::pcKeyFromDomCode(code)) {
            reached.insert(*key);
        }
    }
    // Key::count stands for the number of keys, so a key added to the enum without a code of its
    // own makes this fail.
    EXPECT_EQ(reached.size(), static_cast<std::size_t>(Key::count));
}

TEST(DomKeys, TheDemosKeysAreKeptFromTheBrowserAndItsShortcutsAreNot) {
    // These keys stay with the demo even when all three modifier flags are set, so the demo's own
    // keys have to win over the rule that leaves shortcuts to the browser. Z and X are among them,
    // unlike the other letters tried here.
    for (Key key : {Key::f8, Key::f10, Key::up, Key::down, Key::left, Key::right, Key::z, Key::x,
                    Key::keypadPlus, Key::keypadMinus}) {
        EXPECT_TRUE(host::keptFromBrowser(key, false, false, false));
        EXPECT_TRUE(host::keptFromBrowser(key, true, true, true));
    }
    // Plain typing keys are kept (Space would scroll the page, Backspace go back).
    EXPECT_TRUE(host::keptFromBrowser(Key::space, false, false, false));
    EXPECT_TRUE(host::keptFromBrowser(Key::backspace, false, false, false));
    EXPECT_TRUE(host::keptFromBrowser(Key::y, false, false, false));
    // Browser shortcuts and the function keys the demo does not read are the browser's.
    EXPECT_FALSE(host::keptFromBrowser(Key::w, true, false, false));
    EXPECT_FALSE(host::keptFromBrowser(Key::r, false, false, true));
    EXPECT_FALSE(host::keptFromBrowser(Key::tab, false, true, false));
    EXPECT_FALSE(host::keptFromBrowser(Key::f5, false, false, false));
    EXPECT_FALSE(host::keptFromBrowser(Key::f11, false, false, false));
    EXPECT_FALSE(host::keptFromBrowser(Key::f12, false, false, false));
    // Escape is given up without any modifier, since browsers use it to leave full screen.
    EXPECT_FALSE(host::keptFromBrowser(Key::escape, false, false, false));
}

TEST(DomKeys, TheEmulatorsControlsAreTheWindowsKeys) {
    using host::HostAction;
    struct Case {
        const char* code;
        bool ctrl;
        bool alt;
        std::optional<HostAction> action;
    };
    const Case cases[] = {
        {"Pause", false, true, HostAction::pause},
        {"F12", false, true, HostAction::fastForward},
        {"F12", true, true, HostAction::fastForward},
        {"F11", true, false, HostAction::slower},
        {"F12", true, false, HostAction::faster},
        // The PC's Pause and Break, the browser's F11 and F12, the demo's F8 and F10, and
        // the window's fullscreen chord (the browser's own fullscreen is F11).
        {"Pause", false, false, std::nullopt},
        {"Pause", true, false, std::nullopt},
        {"F11", false, false, std::nullopt},
        {"F11", false, true, std::nullopt},
        {"F12", false, false, std::nullopt},
        {"F10", true, true, std::nullopt},
        {"F8", false, true, std::nullopt},
        {"KeyP", false, true, std::nullopt},
        {"Enter", false, true, std::nullopt},
    };
    host::ActionKeys keys(host::KeysIn::page);
    for (const Case& c : cases) {
        EXPECT_EQ(keys.press(c.code, c.ctrl, c.alt), c.action)
            << c.code << (c.ctrl ? " ctrl" : "") << (c.alt ? " alt" : "");
    }
}

TEST(ShownText, ConsoleLinesAtTheirEndOrAtAWaitAndEachDrawnTextOncePerMode) {
    std::vector<std::string> said;
    host::ShownText text([&](const std::string& line) { said.push_back(line); });
    // The console: a line at its end, spacing gone, blank lines and control bytes left out;
    // a prompt when the wait for its answer begins; the echoed answer with its rubouts.
    text.consoleWrote("Cannot find music file C:\\TaEdQuen\\none.wav\r\n\n  Edit ");
    text.consoleWrote("C:\\SetupC.ini   please.\a\n");
    text.consoleWrote("Continue y/n ? ");
    EXPECT_EQ(said.size(), 2U);
    text.waitBegan();
    text.consoleWrote("x\b \by\n");
    text.waitBegan();  // nothing under way: nothing more
    // The graphics layer: the credits' lines; an animation's words at every step, once.
    text.drawn(" Course work of someone.");
    for (int step = 0; step < 3; ++step) {
        text.drawn("Ta.");
        text.drawn("Ed.");
    }
    text.modeSet();
    text.drawn("Ta.");
    text.drawn("   ");
    const std::vector<std::string> expected = {"Cannot find music file C:\\TaEdQuen\\none.wav",
                                               "Edit C:\\SetupC.ini please.",
                                               "Continue y/n ?",
                                               "y",
                                               "Course work of someone.",
                                               "Ta.",
                                               "Ed.",
                                               "Ta."};
    EXPECT_EQ(said, expected);
}

}  // namespace
