// The page's input, queued in the order it came and applied at the machine's next service
// point: the keys typed into the canvas (the PC keys at their places, the page's chords of the
// host actions), the on-screen controls (touch.js), the browser's gamepads (gamepads.js) and
// the host actions the bar's buttons use by name. The page's script hands it over at any time,
// also while the program is suspended in a wait; the keys go in through control_keys.h's one
// stream, with the typematic repeat in machine time (a held key of the keyboard as the PC's,
// the browser's own repeats not). What was typed, and what the machine holds, is told back;
// and that input came, as it comes, so that the page ends the machine's sleep at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/host/control_keys.h"
#include "platform/host/controls.h"
#include "platform/host/host_actions.h"
#include "platform/pc/machine.h"

namespace host {

// A KeyboardEvent, as much of it as the page reads.
struct DomKeyEvent {
    std::string_view code;  // the key's place: "KeyZ", "F12", "Numpad8"
    std::string_view key;   // what it types: "z", "8", "ArrowUp"
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
    bool repeat = false;  // the browser's own repeat of a held key
};

class PageInput {
  public:
    // What the page's script is told: each key typed (by the control that typed it, or
    // "keyboard"), the names of the controls and held actions the machine holds, and, as it
    // comes, that input came for the next service point (a sleep of the machine ends).
    struct Told {
        std::function<void(std::string_view control, uint16_t keyWord)> typed;
        std::function<void(const std::vector<std::string_view>& names)> down;
        std::function<void()> came;
    };
    explicit PageInput(Told told);
    PageInput(const PageInput&) = delete;
    PageInput& operator=(const PageInput&) = delete;

    // A run begins with nothing held and nothing queued.
    void reset();

    // A key pressed in the canvas; gives whether the page keeps it from the browser.
    bool keyDown(const DomKeyEvent& event);
    void keyUp(std::string_view code);
    // An on-screen control, by its place in controls.h's table, pressed or let go.
    void control(int index, bool down);
    // A gamepad of the browser's standard mapping as it stands: its buttons' values (0 to 1)
    // then its stick axes (-1 to 1), padValueCount in all; and one that is gone.
    static constexpr std::size_t padValueCount =
        static_cast<std::size_t>(PadButton::count) + static_cast<std::size_t>(PadAxis::count);
    void gamepad(int pad, std::span<const float> values);
    void gamepadGone(int pad);
    // A host action by its name (host_actions.h), pressed or, a held one, let go; a name the
    // table does not hold does nothing.
    void hostAction(std::string_view name, bool down);

    // At a service point: types what came, applies the host actions.
    void service(pc::Machine& machine);
    // The machine time of the next repeat, or never.
    pc::TimeNs nextEventTime() const { return keys_.nextEventTime(); }

  private:
    void came() const;

    Told told_;
    ControlKeys keys_;
    ControlSet touchHeld_;
    ActionKeys actionKeys_{KeysIn::page};
    // The host actions used since the machine last took them (the chords and the bar's
    // buttons; a gamepad's go with its other input).
    std::vector<ActionInput> actions_;
    HeldSet toldDown_;  // what the page was last told the machine holds
};

// A gamepad's values, as PageInput takes them, as the state controls.h reads; nothing when
// there are not padValueCount of them.
std::optional<PadState> padStateOf(std::span<const float> values);

}  // namespace host
