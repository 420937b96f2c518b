// The web page's rules that plain C++ decides: its URL query, the browser's key codes and
// where the user's own files go.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/host/web/dom_keys.h"
#include "platform/host/web/page_query.h"
#include "platform/host/web/user_files.h"

namespace {

using pc::Key;

TEST(PageQuery, TakesTheLaunchersOptionsThatFitAPage) {
    const auto parsed = host::parsePageQuery("?speed=max&sound-card=240,5,3&keys=t1000:KP+,f3:F10");
    ASSERT_EQ(parsed.error, "");
    const host::PageOptions& o = parsed.options;
    EXPECT_EQ(o.framesPerSecond, 0.0);
    EXPECT_EQ(o.soundCard.base, 0x240);
    EXPECT_EQ(o.soundCard.irq, 5);
    EXPECT_EQ(o.soundCard.dma, 3);
    ASSERT_EQ(o.keys.size(), 2u);
    EXPECT_EQ(o.keys[0].keyWord, *pc::biosKeyWord(Key::keypadPlus, {}));
    EXPECT_EQ(o.keys[1].keyWord >> 8, 0x44);

    const auto defaults = host::parsePageQuery("");
    ASSERT_EQ(defaults.error, "");
    EXPECT_EQ(defaults.options.framesPerSecond, 70.0);
    EXPECT_TRUE(defaults.options.soundCard.present);
    EXPECT_TRUE(defaults.options.keys.empty());

    EXPECT_EQ(host::parsePageQuery("speed=35.5").options.framesPerSecond, 35.5);
    EXPECT_FALSE(host::parsePageQuery("sound-card=none").options.soundCard.present);
    // Percent escapes decode; a plus stays a plus.
    const auto escaped = host::parsePageQuery("keys=t5%3AShift+A");
    ASSERT_EQ(escaped.error, "");
    ASSERT_EQ(escaped.options.keys.size(), 1u);
    EXPECT_EQ(escaped.options.keys[0].keyWord, *pc::biosKeyWord(Key::a, {.shift = true}));
}

TEST(PageQuery, BadQueriesNameWhatIsWrong) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"speed=fast", "speed"},  {"speed=0", "speed"},       {"speed=", "speed"},
        {"speed=-5", "speed"},    {"speed=+5", "speed"},      {"sound-card=9", "sound-card"},
        {"keys=t1:Nope", "keys"}, {"record=x.mp4", "record"}, {"speed=%4", "percent"},
    };
    for (const auto& [query, mention] : cases) {
        const auto parsed = host::parsePageQuery(query);
        EXPECT_NE(parsed.error.find(mention), std::string::npos)
            << query << " gave: " << parsed.error;
    }
}

TEST(DomKeys, CodesNameKeyPositions) {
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
    for (const char* code : {"", "Key", "Keya", "KeyAA", "F0", "F13", "F01", "Digit", "ShiftLeft",
                             "MetaLeft", "Fn", "Unidentified"}) {
        EXPECT_FALSE(host::pcKeyFromDomCode(code)) << code;
    }
}

TEST(DomKeys, EveryPcKeyHasACode) {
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
        if (auto key = host::pcKeyFromDomCode(code)) {
            reached.insert(*key);
        }
    }
    EXPECT_EQ(reached.size(), static_cast<std::size_t>(Key::count));
}

TEST(DomKeys, TheDemosKeysAreKeptFromTheBrowserAndItsShortcutsAreNot) {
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
    EXPECT_FALSE(host::keptFromBrowser(Key::escape, false, false, false));
}

TEST(UserFiles, TheSetupFileModelsAndMusicReplaceTheBundledOnes) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"SetupC.ini", "C:\\SetupC.ini", "SetupC.ini"},
        {"SETUPC.INI", "C:\\SetupC.ini", "SetupC.ini"},
        {"ship.asc", "C:\\TaEdQuen\\ship.asc", "TaEdQuen/ship.asc"},
        {"SP.ASC", "C:\\TaEdQuen\\sp.asc", "TaEdQuen/sp.asc"},
        {"blood.wav", "C:\\TaEdQuen\\blood.wav", "TaEdQuen/blood.wav"},
        {"My Song.WAV", "C:\\TaEdQuen\\blood.wav", "TaEdQuen/blood.wav"},
    };
    for (const auto& [name, dosPath, drivePath] : cases) {
        const auto target = host::userFileTarget(name);
        ASSERT_TRUE(target) << name;
        EXPECT_EQ(target->dosPath, dosPath);
        EXPECT_EQ(target->drivePath, drivePath);
    }
    for (const char* name : {"", "readme.txt", "plane.asc", ".wav", "SetupC.ini.bak",
                             "../blood.wav", "a\\b.wav", "EGAVGA.GDV"}) {
        EXPECT_FALSE(host::userFileTarget(name)) << name;
    }
}

}  // namespace
