// Every source's input as one stream in the order it came (the keyboard's keys, what the
// touch screen and each gamepad hold, their host actions), typed into the machine's keys.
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
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/host/controls.h"
#include "platform/host/host_actions.h"
#include "platform/pc/machine.h"

namespace host {

inline constexpr pc::TimeNs typematicDelayNs = 500 * pc::nsPerMs;
inline constexpr pc::TimeNs typematicPeriodNs = pc::nsPerSecond * 10 / 109;  // 10.9 a second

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
