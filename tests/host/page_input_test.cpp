// The page's input as one object: the canvas's keys, the on-screen controls, the gamepads and
// the bar's host actions, queued as they come (also while the program waits) and applied at
// the machine's next service point, with what was typed and what is held told back, and each
// input's coming told at once (the page ends the machine's sleep for it).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/host/controls.h"
#include "platform/host/web/page_input.h"
#include "tests/support/test_machine.h"

namespace {

using host::DomKeyEvent;
using host::PageInput;

constexpr uint16_t x = 0x2D78;
constexpr uint16_t z = 0x2C7A;
constexpr uint16_t up = 0x4800;

int indexOf(std::string_view name) {
    return static_cast<int>(*host::controlNamed(name));
}

std::vector<float> padPressing(host::PadButton button) {
    std::vector<float> values(PageInput::padValueCount, 0.0F);
    values[static_cast<std::size_t>(button)] = 1.0F;
    return values;
}

struct Rig {
    testing_support::TestMachine t;
    std::vector<std::pair<std::string, uint16_t>> typed;
    std::vector<std::vector<std::string>> toldDown;
    int came = 0;
    PageInput input{{.typed = [this](std::string_view control,
                                     uint16_t word) { typed.emplace_back(control, word); },
                     .down =
                         [this](const std::vector<std::string_view>& names) {
                             toldDown.emplace_back(names.begin(), names.end());
                         },
                     .came = [this] { ++came; }}};

    std::vector<uint16_t> words() {
        std::vector<uint16_t> out;
        while (auto word = t.machine.keyboard().take()) {
            out.push_back(*word);
        }
        return out;
    }
};

TEST(PageInput, EverySourceReachesTheMachineInPressOrderAndWhatIsTypedAndHeldIsTold) {
    Rig rig;
    EXPECT_TRUE(rig.input.keyDown({.code = "KeyX", .key = "x"}));
    rig.input.control(indexOf("Z"), true);
    rig.input.gamepad(0, padPressing(host::PadButton::dpadUp));
    // The browser's own repeat of a held key types nothing: the PC's typematic does.
    EXPECT_TRUE(rig.input.keyDown({.code = "KeyX", .key = "x", .repeat = true}));
    // Each of them said so as it came, the repeat not: a sleeping machine takes them at once.
    EXPECT_EQ(rig.came, 3);
    rig.input.service(rig.t.machine);
    EXPECT_EQ(rig.words(), (std::vector<uint16_t>{x, z, up}));
    EXPECT_EQ(rig.typed, (std::vector<std::pair<std::string, uint16_t>>{
                             {"keyboard", x}, {"Z", z}, {"Up", up}}));
    ASSERT_FALSE(rig.toldDown.empty());
    EXPECT_EQ(rig.toldDown.back(), (std::vector<std::string>{"Up", "Z"}));

    // Let go: told once; a pad gone lets go of what it held.
    rig.input.keyUp("KeyX");
    rig.input.control(indexOf("Z"), false);
    rig.input.gamepadGone(0);
    EXPECT_EQ(rig.came, 6);
    rig.input.service(rig.t.machine);
    EXPECT_EQ(rig.toldDown.back(), std::vector<std::string>{});
    const std::size_t told = rig.toldDown.size();
    rig.input.service(rig.t.machine);
    EXPECT_EQ(rig.toldDown.size(), told);

    // A new run begins with nothing held or queued.
    rig.input.control(indexOf("X"), true);
    rig.input.reset();
    rig.input.service(rig.t.machine);
    EXPECT_TRUE(rig.words().empty());
}

TEST(PageInput, HostActionsByNameOrChordApplyAtTheServicePointAndWhatIsNotThereDoesNothing) {
    Rig rig;
    rig.input.hostAction("pause", true);
    EXPECT_EQ(rig.came, 1);
    EXPECT_EQ(rig.t.machine.runMode(), pc::RunMode::normal);  // not before the service point
    rig.input.service(rig.t.machine);
    EXPECT_EQ(rig.t.machine.runMode(), pc::RunMode::paused);
    // The page's chord of the same action, Alt+Pause, kept from the browser.
    EXPECT_TRUE(rig.input.keyDown({.code = "Pause", .key = "Pause", .alt = true}));
    rig.input.service(rig.t.machine);
    EXPECT_EQ(rig.t.machine.runMode(), pc::RunMode::normal);

    // Names, places and gamepads the tables do not hold.
    rig.input.hostAction("rewind", true);
    const int came = rig.came;
    rig.input.hostAction("", true);
    rig.input.control(-1, true);
    rig.input.control(static_cast<int>(host::controlCount), true);
    rig.input.gamepad(0, std::vector<float>(3, 1.0F));
    rig.input.gamepad(-1, padPressing(host::PadButton::dpadUp));
    rig.input.gamepad(1000, padPressing(host::PadButton::dpadUp));
    EXPECT_FALSE(rig.input.keyDown({.code = "BrowserBack", .key = "BrowserBack"}));
    EXPECT_EQ(rig.came, came);  // no sleep ends for them
    rig.input.service(rig.t.machine);
    EXPECT_EQ(rig.t.machine.runMode(), pc::RunMode::normal);
    EXPECT_TRUE(rig.words().empty());
    EXPECT_TRUE(rig.typed.empty());
}

}  // namespace
