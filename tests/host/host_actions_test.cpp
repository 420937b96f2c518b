// The host actions' table as the frontends read it: the chords of each frontend, a held
// action's end, the page's names.
#include "platform/host/host_actions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using host::ActionKeys;
using host::HostAction;
using host::HostActionInfo;
using host::KeysIn;
using host::Modifier;

// No two actions share a chord in a frontend: for every key a chord names, each way of
// holding Ctrl and Alt is at most one action's.
TEST(HostActions, EachChordIsOneActionsAndEachNameTooInEveryFrontend) {
    const auto table = host::hostActionTable();
    for (const KeysIn where : {KeysIn::window, KeysIn::page}) {
        std::set<std::string_view> keys;
        for (const HostActionInfo& info : table) {
            for (const host::KeyChord& chord : host::chordsOf(info, where)) {
                if (!chord.key.empty()) {
                    keys.insert(chord.key);
                }
            }
        }
        for (const std::string_view key : keys) {
            for (const bool ctrl : {false, true}) {
                for (const bool alt : {false, true}) {
                    int actions = 0;
                    for (const HostActionInfo& info : table) {
                        actions += ActionKeys(where, {&info, 1}).press(key, ctrl, alt) ? 1 : 0;
                    }
                    EXPECT_LE(actions, 1) << key << (ctrl ? " ctrl" : "") << (alt ? " alt" : "");
                }
            }
        }
    }
    std::set<std::string_view> names;
    for (const HostActionInfo& info : table) {
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
        EXPECT_EQ(host::hostActionNamed(info.name), info.action);
    }
    EXPECT_EQ(host::hostActionNamed("rewind!"), std::nullopt);
    EXPECT_EQ(host::hostActionNamed(""), std::nullopt);
}

// A held action lasts from its chord's press to its key's release, whichever modifier was
// let go first; a pressed action has no release, and a key that began nothing ends nothing.
TEST(ActionKeys, AHeldActionEndsWhenItsKeyIsLetGo) {
    const HostActionInfo fixture[] = {
        {.action = HostAction::pause,
         .name = "held",
         .held = true,
         .keys = "Alt+Backspace",
         .effect = "",
         .more = "",
         .window = {{{"Backspace", Modifier::either, Modifier::down}}},
         .page = {"Backspace", Modifier::either, Modifier::down}},
        {.action = HostAction::faster,
         .name = "pressed",
         .held = false,
         .keys = "Ctrl+F12",
         .effect = "",
         .more = "",
         .window = {{{"F12", Modifier::down, Modifier::up}}},
         .page = {"F12", Modifier::down, Modifier::up}},
    };
    ActionKeys keys(KeysIn::page, fixture);
    EXPECT_EQ(keys.release("Backspace"), std::nullopt);
    EXPECT_EQ(keys.press("Backspace", false, false), std::nullopt);
    EXPECT_EQ(keys.release("Backspace"), std::nullopt);
    EXPECT_EQ(keys.press("Backspace", false, true), HostAction::pause);
    // The browser's repeats while it is held.
    EXPECT_EQ(keys.press("Backspace", true, true), HostAction::pause);
    EXPECT_EQ(keys.press("F12", true, false), HostAction::faster);
    EXPECT_EQ(keys.release("F12"), std::nullopt);
    EXPECT_EQ(keys.release("Backspace"), HostAction::pause);
    EXPECT_EQ(keys.release("Backspace"), std::nullopt);
}

}  // namespace
