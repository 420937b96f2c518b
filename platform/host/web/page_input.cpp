/*
 * Collects what the page's script reports and passes it to the machine when service runs. Keys,
 * on-screen controls and gamepads go into keys_, while chords and named actions wait in actions_;
 * input that is accepted also calls came, so that a sleeping machine can wake. Service empties
 * both and then reports what is held if that has changed. The callbacks in told_ are optional and
 * are tested before each call.
 */
#include "platform/host/web/page_input.h"

#include <utility>

#include "platform/host/apply_host_action.h"
#include "platform/host/web/dom_keys.h"

namespace host {

namespace {

// The on-screen buttons' source; gamepads are sources by their number in the browser.
constexpr int touchSource = -1;
constexpr int maxGamepads = 16;

// Num Lock is not among a key event's modifiers; a keypad digit or decimal key that types
// its character (not an arrow or Delete) tells.
bool numLockFrom(const DomKeyEvent& event) {
    // With Num Lock off, Numpad8 types "ArrowUp", which is longer than one character. NumpadAdd
    // types "+" either way and so tells nothing.
    if (!event.code.starts_with("Numpad") || event.key.size() != 1) {
        return false;
    }
    const char c = event.key[0];
    return (c >= '0' && c <= '9') || c == '.' || c == ',';
}

}  // namespace

std::optional<PadState> padStateOf(std::span<const float> values) {
    if (values.size() != PageInput::padValueCount) {
        return std::nullopt;
    }
    PadState state;
    for (std::size_t i = 0; i < state.buttons.size(); ++i) {
        state.buttons[i] = values[i];
    }
    for (std::size_t i = 0; i < state.axes.size(); ++i) {
        // The axes follow the buttons in the one flat list; the size check above keeps this index
        // in range.
        state.axes[i] = values[state.buttons.size() + i];
    }
    return state;
}

PageInput::PageInput(Told told) : told_(std::move(told)) {
    reset();
}

void PageInput::reset() {
    keys_ = ControlKeys{};
    touchHeld_.reset();
    actionKeys_ = ActionKeys(KeysIn::page);
    actions_.clear();
    toldDown_ = {};
    // The fresh ControlKeys above has lost its callback, so it is set again on every reset. It
    // captures this, so the object must stay where it is.
    keys_.typed = [this](std::optional<Control> control, uint16_t word) {
        if (told_.typed) {
            told_.typed(control ? controlInfo(*control).name : "keyboard", word);
        }
    };
    // toldDown_ is now empty, so service would see no change and the page would go on showing what
    // was held before.
    if (told_.down) {
        told_.down({});
    }
}

void PageInput::came() const {
    if (told_.came) {
        told_.came();
    }
}

bool PageInput::keyDown(const DomKeyEvent& event) {
    // Chords are matched before PC keys, so a key used in one is not typed as well. Its repeats
    // queue nothing but still return true, which keeps the browser from acting on them.
    if (const auto action = actionKeys_.press(event.code, event.ctrl, event.alt)) {
        if (!event.repeat) {
            actions_.push_back({*action, true});
            came();
        }
        return true;
    }
    if (event.code == "Pause") {
        // The PC's Pause key (Ctrl+Pause is Break, not a pause).
        if (!event.repeat && !event.ctrl) {
            keys_.typeKey(pc::KeyStroke::pauseKey());
            came();
        }
        return true;
    }
    const auto key = pcKeyFromDomCode(event.code);
    if (!key) {
        return false;
    }
    const pc::KeyModifiers modifiers{event.shift, event.ctrl, event.alt, numLockFrom(event)};
    // The browser's own repeats are not typed: the PC's typematic repeats the key.
    if (auto word = pc::biosKeyWord(*key, modifiers); word && !event.repeat) {
        keys_.pressKey(*key, pc::KeyStroke::word(*word));
        came();
    }
    // Reached also for a repeat or a combination without a BIOS word: typing nothing does not by
    // itself hand the key to the browser.
    return keptFromBrowser(*key, event.ctrl, event.alt, event.meta);
}

void PageInput::keyUp(std::string_view code) {
    // The release is matched by code alone, so the modifiers of the chord may be let go first.
    if (const auto action = actionKeys_.release(code)) {
        actions_.push_back({*action, false});
        came();
    } else if (const auto key = pcKeyFromDomCode(code)) {
        keys_.releaseKey(*key);
        came();
    }
}

void PageInput::control(int index, bool down) {
    if (index < 0 || index >= static_cast<int>(controlCount)) {
        return;
    }
    touchHeld_.set(static_cast<std::size_t>(index), down);
    // The whole set held on the screen is handed over, not just the change. Its source, -1, cannot
    // meet a gamepad's number, 0 to 15.
    keys_.hold(touchSource, touchHeld_);
    came();
}

void PageInput::gamepad(int pad, std::span<const float> values) {
    const auto state = padStateOf(values);
    if (pad < 0 || pad >= maxGamepads || !state) {
        return;
    }
    keys_.hold(pad, padControls(*state));
    came();
}

void PageInput::gamepadGone(int pad) {
    keys_.drop(pad);
    came();
}

void PageInput::hostAction(std::string_view name, bool down) {
    if (const auto action = hostActionNamed(name)) {
        actions_.push_back({*action, down});
        came();
    }
}

void PageInput::service(pc::Machine& machine) {
    for (const ActionInput action : keys_.service(machine)) {
        applyHostAction(machine, action);
    }
    // An action may pause the machine, which holds in its next service point: taken first.
    const std::vector<ActionInput> actions = std::exchange(actions_, {});
    // The queue was emptied before this loop, so an action that arrives while one is applied waits
    // for the next service and does not disturb the iteration.
    for (const ActionInput action : actions) {
        applyHostAction(machine, action);
    }
    if (keys_.down() == toldDown_) {
        return;
    }
    // Recorded even when no callback is set. The names go out as one list, controls first and then
    // actions, each in its table's order.
    toldDown_ = keys_.down();
    std::vector<std::string_view> names;
    for (const ControlInfo& info : controlTable()) {
        if (toldDown_.controls[static_cast<std::size_t>(info.control)]) {
            names.push_back(info.name);
        }
    }
    for (const HostActionInfo& info : hostActionTable()) {
        if (toldDown_.actions[static_cast<std::size_t>(info.action)]) {
            names.push_back(info.name);
        }
    }
    if (told_.down) {
        told_.down(names);
    }
}

}  // namespace host
