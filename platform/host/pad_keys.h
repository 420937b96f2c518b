// Input beyond the keyboard: the page's on-screen controls and gamepads (in the page and in
// the window), all through one table of controls, each standing for keys of the demo, and
// one table of a gamepad's buttons and sticks to those controls. Keys enter the machine
// only through Machine::typeKey.
//
// A held control types its key as a PC keyboard types a held key: at once, again after the
// typematic delay (500 ms), then at the typematic rate (10.9 a second), the keyboard's
// defaults after a reset. The repeat runs in machine time, since the keyboard is part of
// the emulated PC: a paused machine repeats nothing (no buffer filled behind a pause),
// speed steps and fast-forward carry the repeat along with the rest of the machine, and a
// headless replay repeats exactly as a live run. A held key of the host's keyboard repeats
// as the PC's keyboard does, only the key pressed last (the host's own repeats are not
// typed); unlike it, every held control repeats, so that a thumb on Up and one on Left
// pitch and roll at once.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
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

inline constexpr pc::TimeNs typematicDelayNs = 500 * pc::nsPerMs;
inline constexpr pc::TimeNs typematicPeriodNs = pc::nsPerSecond * 10 / 109;  // 10.9 a second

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

// Every source's input as one stream in the order it came: what the touch screen and each
// gamepad hold, and the keyboard's keys, into the machine's keys, with the typematic repeat.
// hold(), drop(), pressKey(), releaseKey() and typeKey() may come at any time (a browser's
// event); service() applies them in their order, so whatever was pressed first is typed
// first, also within one service interval.
class ControlKeys {
  public:
    // What a source holds now. A control pressed and let go again before the next
    // service() still types its keys once; pressed twice, twice.
    void hold(int source, HeldSet held);
    // A source gone (a gamepad unplugged): what it held is let go.
    void drop(int source);
    // A key of the keyboard pressed: typed in its turn among the controls' presses, then
    // again while it is held and the last one pressed, as the PC's typematic repeats.
    void pressKey(pc::Key key, pc::KeyStroke stroke);
    void releaseKey(pc::Key key);
    // A key typed once, held or not (the Pause key, which the PC does not repeat).
    void typeKey(pc::KeyStroke key);
    // Types the keys of what came since the last call, in its order, then the repeats due by
    // the machine's time; gives the host actions pressed since then (and the held ones let
    // go), in their order.
    std::vector<ActionInput> service(pc::Machine& machine);
    // The machine time of the next repeat, or never.
    pc::TimeNs nextEventTime() const;
    // What the sources hold now; and what the machine holds (as of the last service()).
    HeldSet held() const;
    HeldSet down() const { return down_; }
    // Told of every key typed: a control's, or the keyboard's (no control).
    std::function<void(std::optional<Control>, uint16_t keyWord)> typed;

  private:
    struct Event {
        enum class Kind : uint8_t {
            press,
            release,
            actionPress,
            actionRelease,
            key,
            keyDown,
            keyUp
        } kind;
        Control control;
        pc::KeyStroke key;
        pc::Key keyboardKey = pc::Key::count;
        HostAction action = HostAction::count;
    };
    void typeStroke(pc::Machine& machine, pc::KeyStroke key);
    // One step of a typematic: types when due and gives the next repeat's time.
    template <typename Type>
    static void repeatIfDue(pc::TimeNs now, pc::TimeNs& nextRepeatNs, Type type);
    void queueChanges(const HeldSet& before, const HeldSet& after);
    void type(pc::Machine& machine, Control control);

    std::vector<std::pair<int, HeldSet>> sources_;
    std::vector<Event> events_;  // since the last service()
    HeldSet down_;
    std::array<pc::TimeNs, controlCount> nextRepeatNs_{};
    // The keyboard's key that repeats: the one pressed last, while it is held.
    pc::Key repeatingKey_ = pc::Key::count;
    pc::KeyStroke repeatingStroke_;
    pc::TimeNs keyRepeatNs_ = pc::never;
    pc::TimeNs nextDueNs_ = pc::never;
};

}  // namespace host
