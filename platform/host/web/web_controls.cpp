#include "platform/host/web/web_controls.h"

#include <emscripten.h>

#include <optional>
#include <string>
#include <variant>

#include "platform/host/apply_host_action.h"
#include "platform/host/control_keys.h"
#include "platform/host/web/json_text.h"

namespace host {

namespace {

// The on-screen buttons' source; gamepads are sources by their number in the browser.
constexpr int touchSource = -1;
constexpr int maxGamepads = 16;

ControlKeys keys;
ControlSet touchHeld;

EM_JS(void, page_control_typed, (const char* control, int keyWord), {
    if (Module.page.controlTyped) {
        Module.page.controlTyped(UTF8ToString(control), keyWord);
    }
});

// The names of the controls the machine holds, comma-separated.
EM_JS(void, page_controls_down, (const char* names), {
    if (Module.page.controlsDown) {
        Module.page.controlsDown(UTF8ToString(names));
    }
});

const char* shownName(Shown shown) {
    switch (shown) {
        case Shown::always:
            return "always";
        case Shown::keyWait:
            return "key";
        case Shown::lineWait:
            return "line";
        case Shown::yesNoWait:
            return "yesNo";
        case Shown::never:
            break;
    }
    return "never";
}

PadState padStateOf(const float* values) {
    PadState state;
    for (std::size_t i = 0; i < state.buttons.size(); ++i) {
        state.buttons[i] = values[i];
    }
    for (std::size_t i = 0; i < state.axes.size(); ++i) {
        state.axes[i] = values[state.buttons.size() + i];
    }
    return state;
}

std::string words(Control control, pc::InputWait wait) {
    std::string out = "[";
    for (uint16_t word : controlKeyWords(control, wait)) {
        // The opening bracket makes the size 1, so only later words get a comma: 7 and 9 give
        // [7,9], no words give [].
        out += (out.size() > 1 ? "," : "") + std::to_string(word);
    }
    return out + "]";
}

// What a gamepad's input holds: a control or a host action, by name.
std::string targetJson(const PadTarget& target) {
    if (const auto* control = std::get_if<Control>(&target)) {
        return ",\"control\":" + jsonString(controlInfo(*control).name);
    }
    return ",\"action\":" + jsonString(hostActionInfo(std::get<HostAction>(target)).name);
}

std::string tableJson() {
    std::string json = "{\"controls\":[";
    bool first = true;
    for (const ControlInfo& info : controlTable()) {
        json += first ? "" : ",";
        first = false;
        json += "{\"name\":" + jsonString(info.name) + ",\"effect\":" + jsonString(info.effect) +
                ",\"shown\":\"" + shownName(info.shown) +
                "\",\"repeats\":" + (info.repeats ? "true" : "false") +
                ",\"keys\":" + words(info.control, pc::InputWait::none) +
                ",\"keysAtYesNo\":" + words(info.control, pc::InputWait::yesNo) + "}";
    }
    json += "],\"pad\":[";
    first = true;
    for (const PadBinding& binding : padBindings()) {
        json += first ? "" : ",";
        first = false;
        json += "{\"input\":" + jsonString(binding.input.name) +
                ",\"axis\":" + (binding.input.isAxis ? "true" : "false") +
                ",\"index\":" + std::to_string(binding.input.index) +
                ",\"side\":" + std::to_string(binding.input.side) + targetJson(binding.target) +
                "}";
    }
    json += "],\"padHelp\":[";
    first = true;
    for (const auto& [inputs, effect] : padHelpRows()) {
        json += (first ? "[" : ",[") + jsonString(inputs) + "," + jsonString(effect) + "]";
        first = false;
    }
    return json + "]}";
}

}  // namespace

WebControls::WebControls() {
    // A run started again begins with nothing held.
    keys = ControlKeys{};
    touchHeld.reset();
    keys.typed = [](std::optional<Control> control, uint16_t word) {
        const std::string name(control ? controlInfo(*control).name : "keyboard");
        page_control_typed(name.c_str(), word);
    };
    page_controls_down("");
}

WebControls::~WebControls() {
    // The key state outlives this object, so its callback to the page is unhooked here.
    keys.typed = nullptr;
}

void WebControls::service(pc::Machine& machine) {
    for (const ActionInput action : keys.service(machine)) {
        applyHostAction(machine, action);
    }
    if (keys.down() != toldDown_) {
        toldDown_ = keys.down();
        std::string names;
        const auto add = [&names](std::string_view name) {
            names += (names.empty() ? "" : ",") + std::string(name);
        };
        for (const ControlInfo& info : controlTable()) {
            if (toldDown_.controls[static_cast<std::size_t>(info.control)]) {
                add(info.name);
            }
        }
        for (const HostActionInfo& info : hostActionTable()) {
            if (toldDown_.actions[static_cast<std::size_t>(info.action)]) {
                add(info.name);
            }
        }
        page_controls_down(names.c_str());
    }
}

void WebControls::typeKey(pc::KeyStroke key) {
    keys.typeKey(key);
}

void WebControls::pressKey(pc::Key key, pc::KeyStroke stroke) {
    keys.pressKey(key, stroke);
}

void WebControls::releaseKey(pc::Key key) {
    keys.releaseKey(key);
}

pc::TimeNs WebControls::nextEventTime(const pc::Machine&) const {
    return keys.nextEventTime();
}

}  // namespace host

extern "C" {

// The table as JSON: the controls (name, effect, when shown, the key words they type) and
// the gamepad's inputs with the control or host action each holds.
EMSCRIPTEN_KEEPALIVE const char* taedquen_controls() {
    // Built on the first call and kept, so the returned pointer stays valid and the page must not
    // free it.
    static const std::string json = host::tableJson();
    return json.c_str();
}

// An on-screen control, by its place in the table, pressed (down != 0) or let go.
EMSCRIPTEN_KEEPALIVE void taedquen_control(int control, int down) {
    if (control < 0 || control >= static_cast<int>(host::controlCount)) {
        return;
    }
    // The whole set is handed over, not the change: with 2 held, pressing 5 reports both, and
    // releasing 2 then reports 5 alone.
    host::touchHeld.set(static_cast<std::size_t>(control), down != 0);
    host::keys.hold(host::touchSource, host::touchHeld);
}

// A gamepad of the browser's standard mapping as it stands: its 17 button values (0 to 1)
// then its 4 stick axes (-1 to 1).
EMSCRIPTEN_KEEPALIVE void taedquen_gamepad(int pad, const float* values) {
    if (pad < 0 || pad >= host::maxGamepads || values == nullptr) {
        return;
    }
    host::keys.hold(pad, host::padControls(host::padStateOf(values)));
}

// Whether a gamepad's values (as taedquen_gamepad takes them) press what starts the demo on
// the page's overlay and starts it again after its end: the button that is Enter in the
// demo's title screens.
EMSCRIPTEN_KEEPALIVE int taedquen_gamepad_starts(const float* values) {
    if (values == nullptr) {
        return 0;
    }
    return host::padControls(host::padStateOf(values))
                   .controls[static_cast<std::size_t>(host::Control::padYes)]
               ? 1
               : 0;
}

EMSCRIPTEN_KEEPALIVE void taedquen_gamepad_gone(int pad) {
    host::keys.drop(pad);
}

}  // extern "C"
