// Input beyond the keyboard: the page's on-screen controls and gamepads (in the page and in
// the window), all through one table of controls, each standing for keys of the demo, and
// one table of a gamepad's buttons and sticks to those controls and to the host's actions.
// The keys they type, in their order and with their repeat, are control_keys.h's.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/host/host_actions.h"
#include "platform/host/pad_buttons.h"
#include "platform/pc/bios_keys.h"
#include "platform/pc/machine.h"

namespace host {

// Named by the key each stands for; padYes and padNo are a gamepad's answers. The emulator's
// own controls are host actions (host_actions.h), which a gamepad holds as it holds these.
enum class Control : uint8_t {
    up,
    down,
    left,
    right,
    z,
    x,
    keypadPlus,
    keypadMinus,
    f10,
    anyKey,
    y,
    n,
    enter,
    padYes,
    padNo,
    count
};
constexpr std::size_t controlCount = static_cast<std::size_t>(Control::count);
using ControlSet = std::bitset<controlCount>;

// What a source holds: controls, which type the demo's keys, and host actions.
struct HeldSet {
    ControlSet controls;
    HostActionSet actions;
    HeldSet() = default;
    // Implicit: controls alone are what a touch screen holds.
    HeldSet(ControlSet c, HostActionSet a = {}) : controls(c), actions(a) {}
    bool operator==(const HeldSet&) const = default;
    HeldSet& operator|=(const HeldSet& other) {
        controls |= other.controls;
        actions |= other.actions;
        return *this;
    }
};

// When the page shows a control on the screen: always, only while the program waits for
// what it answers, or never (a gamepad's own).
enum class Shown : uint8_t { always, keyWait, lineWait, yesNoWait, never };

struct ControlInfo {
    Control control;
    std::string_view name;  // the on-screen button's accessible name
    std::string_view effect;
    std::array<pc::Key, 2> keys;  // typed in turn; keyCount of them
    uint8_t keyCount;
    // At a y/n prompt, instead (a gamepad's answers).
    std::array<pc::Key, 2> keysAtYesNo;
    uint8_t keyCountAtYesNo;
    bool repeats;
    Shown shown;
};
const std::array<ControlInfo, controlCount>& controlTable();
const ControlInfo& controlInfo(Control control);
// The control by its name ("Up", "KP+", "any key"), or nothing.
std::optional<Control> controlNamed(std::string_view name);
// The key words a press types while the program waits for wait.
std::vector<uint16_t> controlKeyWords(Control control, pc::InputWait wait);
bool shownWhile(Shown shown, pc::InputWait wait);

enum class PadAxis : uint8_t { leftX, leftY, rightX, rightY, count };

// A gamepad as a frontend reads it: each button 0 (up) to 1 (fully down; the triggers
// go between), each stick axis -1 (left, up) to 1 (right, down).
struct PadState {
    std::array<float, static_cast<std::size_t>(PadButton::count)> buttons{};
    std::array<float, static_cast<std::size_t>(PadAxis::count)> axes{};
    float& button(PadButton b) { return buttons[static_cast<std::size_t>(b)]; }
    float& axis(PadAxis a) { return axes[static_cast<std::size_t>(a)]; }
};

// A button counts as pressed from half-way down, a stick as pressed toward a side past
// half its travel: the dead zone round the middle holds a resting or drifting stick.
inline constexpr float padPressThreshold = 0.5F;

// One input of a gamepad: a button, or a stick axis toward one side (-1 or 1).
struct PadInput {
    std::string_view name;
    bool isAxis;
    uint8_t index;  // PadButton or PadAxis
    int8_t side;
};
// A control, or a host action (the table's pad button for it).
using PadTarget = std::variant<Control, HostAction>;
struct PadBinding {
    PadInput input;
    PadTarget target;
};
const std::vector<PadBinding>& padBindings();
// The controls and actions that state holds down.
HeldSet padControls(const PadState& state);

// The gamepad's table for people: each control's inputs ("D-pad up, left stick up") with
// what they do, in the table's order, then the host actions' buttons.
std::vector<std::pair<std::string, std::string>> padHelpRows();

}  // namespace host
