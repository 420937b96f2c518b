/*
 * Fixed tables that tie each control to its name, help text, keys and repeat, and each gamepad
 * input to a control or a host action, with the lookups over them. On the way in, padControls()
 * turns a gamepad's state into the set of what it holds; on the way out, controlKeyWords() turns a
 * control into the key words to type, depending on what the machine waits for. The help rows come
 * from the same bindings, so they list the inputs that padControls() tests.
 */
#include "platform/host/controls.h"

#include <algorithm>
#include <utility>

#include "platform/host/enum_table.h"

namespace host {

namespace {

using pc::InputWait;
using pc::Key;

// Its entries are the enum's value 0, not Key::count; the key count of 0 beside it keeps them from
// being read.
constexpr std::array<Key, 2> none{};

// The same single key serves at a y/n prompt and elsewhere. Key::count only fills the second
// place, which the count of 1 leaves unread.
constexpr ControlInfo steering(Control control, std::string_view name, std::string_view effect,
                               Key key) {
    return {control, name, effect, {key, Key::count}, 1, {key, Key::count}, 1, true, Shown::always};
}

// Like steering(), but held down it types its key a single time, and the caller chooses when it is
// shown.
constexpr ControlInfo once(Control control, std::string_view name, std::string_view effect, Key key,
                           Shown shown) {
    return {control, name, effect, {key, Key::count}, 1, {key, Key::count}, 1, false, shown};
}

// One row for each control, in the enum's order, since controlInfo() and ControlKeys::service()
// index it by the control's value. The two gamepad rows are written out in full because their keys
// at a y/n prompt differ from those elsewhere.
constexpr std::array<ControlInfo, controlCount> controls{{
    steering(Control::up, "Up", "Up: pitch the plane", Key::up),
    steering(Control::down, "Down", "Down: pitch the plane", Key::down),
    steering(Control::left, "Left", "Left: roll the plane", Key::left),
    steering(Control::right, "Right", "Right: roll the plane", Key::right),
    steering(Control::z, "Z", "Z: turn the plane", Key::z),
    steering(Control::x, "X", "X: turn the plane", Key::x),
    steering(Control::keypadPlus, "KP+", "keypad +: the globe turns faster", Key::keypadPlus),
    steering(Control::keypadMinus, "KP-", "keypad -: the globe turns slower", Key::keypadMinus),
    once(Control::f10, "F10", "F10: end the demo", Key::f10, Shown::always),
    once(Control::anyKey, "any key", "Space: pass a title screen", Key::space, Shown::keyWait),
    // The answers as the prompt asks them, "y/n", then the Enter that ends the reply.
    once(Control::y, "y", "y: the reply yes", Key::y, Shown::yesNoWait),
    once(Control::n, "n", "n: the reply no", Key::n, Shown::yesNoWait),
    once(Control::enter, "Enter", "Enter: end a reply, or the F8 hold", Key::enter,
         Shown::lineWait),
    {Control::padYes,
     "pad yes",
     "Enter (a title screen, the F8 hold); y and Enter at a y/n prompt",
     {Key::enter, Key::count},
     1,
     {Key::y, Key::enter},
     2,
     false,
     Shown::never},
    {Control::padNo,
     "pad no",
     "n and Enter at a y/n prompt",
     none,
     0,
     {Key::n, Key::enter},
     2,
     false,
     Shown::never},
}};

// Indexed by the button's value, so the names must stand in the order of PadButton. One name too
// many fails to compile, but one too few leaves the last entry empty.
constexpr std::array<std::string_view, static_cast<std::size_t>(PadButton::count)> buttonNames{
    "south button (A, Cross)",
    "east button (B, Circle)",
    "west button (X, Square)",
    "north button (Y, Triangle)",
    "left shoulder (LB, L1)",
    "right shoulder (RB, R1)",
    "left trigger (LT, L2)",
    "right trigger (RT, R2)",
    "Back (View, Select, Share)",
    "Start (Menu, Options)",
    "left stick pressed (L3)",
    "right stick pressed (R3)",
    "D-pad up",
    "D-pad down",
    "D-pad left",
    "D-pad right",
    "centre button (Home, PS)",
};

// The side of 1 has no effect here: pressedIn() reads it for axes only.
constexpr auto button(PadButton b) {
    return PadInput{buttonNames[static_cast<std::size_t>(b)], false, static_cast<uint8_t>(b), 1};
}
constexpr auto stick(std::string_view name, PadAxis a, int8_t side) {
    return PadInput{name, true, static_cast<uint8_t>(a), side};
}

// Multiplying by the side makes the wanted direction positive: with an axis at -0.8, the binding
// of side -1 sees 0.8 and that of side 1 sees -0.8. An axis must pass the threshold, while a
// button counts as pressed when it just reaches it.
bool pressedIn(const PadState& state, const PadInput& input) {
    if (input.isAxis) {
        return state.axes[input.index] * static_cast<float>(input.side) > padPressThreshold;
    }
    return state.buttons[input.index] >= padPressThreshold;
}

}  // namespace

std::string_view padButtonName(PadButton button) {
    // A value outside the table, such as PadButton::count, throws std::out_of_range.
    return buttonNames.at(static_cast<std::size_t>(button));
}

static_assert(inEnumOrder(controls, &ControlInfo::control));

const std::array<ControlInfo, controlCount>& controlTable() {
    return controls;
}

// Unchecked indexing: the control must be a real one, not Control::count.
const ControlInfo& controlInfo(Control control) {
    return controls[static_cast<std::size_t>(control)];
}

std::optional<Control> controlNamed(std::string_view name) {
    return valueNamed(controls, &ControlInfo::control, name);
}

// The wait picks one of the control's two key lists. Control::padYes gives y and Enter at a y/n
// prompt and Enter alone elsewhere; Control::padNo gives n and Enter at the prompt and an empty
// list elsewhere, so it types nothing there.
std::vector<uint16_t> controlKeyWords(Control control, InputWait wait) {
    const ControlInfo& info = controlInfo(control);
    const bool yesNo = wait == InputWait::yesNo;
    const auto& keys = yesNo ? info.keysAtYesNo : info.keys;
    const uint8_t count = yesNo ? info.keyCountAtYesNo : info.keyCount;
    std::vector<uint16_t> words;
    for (uint8_t i = 0; i < count; ++i) {
        // A key without a BIOS word is left out, so the result can be shorter than the count.
        if (auto word = pc::biosKeyWord(keys[i], {})) {
            words.push_back(*word);
        }
    }
    return words;
}

bool shownWhile(Shown shown, InputWait wait) {
    switch (shown) {
        case Shown::always:
            return true;
        case Shown::keyWait:
            return wait == InputWait::key;
        case Shown::lineWait:
            // A y/n prompt counts as a line wait too, because its reply also ends with Enter.
            return wait == InputWait::line || wait == InputWait::yesNo || wait == InputWait::hold;
        case Shown::yesNoWait:
            return wait == InputWait::yesNo;
        case Shown::never:
            break;
    }
    return false;
}

// Built on the first call and kept for the rest of the run, so the reference stays valid. The
// order of the bindings is also the order in which padHelpRows() joins the inputs of one target.
const std::vector<PadBinding>& padBindings() {
    static const std::vector<PadBinding> bindings = [] {
        std::vector<PadBinding> all{
            {button(PadButton::dpadUp), Control::up},
            {stick("left stick up", PadAxis::leftY, -1), Control::up},
            {button(PadButton::dpadDown), Control::down},
            {stick("left stick down", PadAxis::leftY, 1), Control::down},
            {button(PadButton::dpadLeft), Control::left},
            {stick("left stick left", PadAxis::leftX, -1), Control::left},
            {button(PadButton::dpadRight), Control::right},
            {stick("left stick right", PadAxis::leftX, 1), Control::right},
            {button(PadButton::leftShoulder), Control::z},
            {stick("right stick left", PadAxis::rightX, -1), Control::z},
            {button(PadButton::rightShoulder), Control::x},
            {stick("right stick right", PadAxis::rightX, 1), Control::x},
            {button(PadButton::y), Control::keypadPlus},
            {button(PadButton::x), Control::keypadMinus},
            {button(PadButton::back), Control::f10},
            {button(PadButton::a), Control::padYes},
            {button(PadButton::b), Control::padNo},
        };
        // Host actions that name a gamepad button come after the controls; those without one get
        // no binding.
        for (const HostActionInfo& info : hostActionTable()) {
            if (info.pad) {
                all.push_back({button(*info.pad), info.action});
            }
        }
        return all;
    }();
    return bindings;
}

// Inputs bound to one target set the same bit, so D-pad up together with the stick pushed up holds
// Control::up once. A stick pushed diagonally can hold two controls.
HeldSet padControls(const PadState& state) {
    HeldSet held;
    for (const PadBinding& binding : padBindings()) {
        if (!pressedIn(state, binding.input)) {
            continue;
        }
        if (const auto* control = std::get_if<Control>(&binding.target)) {
            held.controls.set(static_cast<std::size_t>(*control));
        } else {
            held.actions.set(static_cast<std::size_t>(std::get<HostAction>(binding.target)));
        }
    }
    return held;
}

std::vector<std::pair<std::string, std::string>> padHelpRows() {
    std::vector<std::pair<std::string, std::string>> rows;
    // Joins the names of the inputs bound to a target, so Control::up gets the D-pad and the left
    // stick in one row, separated by a comma.
    const auto addRow = [&rows](const PadTarget& target, std::string effect) {
        std::string inputs;
        for (const PadBinding& binding : padBindings()) {
            if (binding.target == target) {
                inputs += (inputs.empty() ? "" : ", ") + std::string(binding.input.name);
            }
        }
        // A target that no gamepad input reaches, such as Control::f10's neighbour
        // Control::anyKey, gets no row.
        if (!inputs.empty()) {
            rows.emplace_back(inputs, std::move(effect));
        }
    };
    for (const ControlInfo& info : controls) {
        addRow(info.control, std::string(info.effect));
    }
    for (const HostActionInfo& info : hostActionTable()) {
        addRow(info.action, padHelpText(info));
    }
    return rows;
}

}  // namespace host
