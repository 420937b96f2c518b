// The window's input: SDL's events become the machine's keys (by key position, so that a
// layout moves no key; the host's own repeats dropped, the PC's typematic repeating in
// machine time), the pads' controls (sdl_gamepad.h) and the host actions by their chords
// (host_keys.h), all in the order they came (ControlKeys). What only the window can act on
// comes back from next() for it to carry out. The run and the end screen read the events
// through it alike.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/host/host_actions.h"
#include "platform/host/control_keys.h"
#include "platform/host/sdl/host_keys.h"
#include "platform/host/sdl/sdl_gamepad.h"

namespace host {

struct WindowEvent {
    enum class Kind : uint8_t {
        closed,     // the window's close
        destroyed,  // another program destroyed the window (display_loss.h)
        redraw,     // exposed, resized, restored: the picture wants showing whole
        action,     // a host action's chord pressed, or a held one's let go
        keyPress,   // a key of the program's kind or a pad's button pressed (no modifier
                    // alone, no chord, no host repeat): it went into the queue too
    } kind;
    ActionInput action{};
};

class WindowInput {
  public:
    WindowInput() = default;
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    // Reads SDL's events until one the window acts on, the keys and the pads' input before
    // it queued in their order; nothing once none waits.
    std::optional<WindowEvent> next();
    // At a service point: types what came in its order, and the repeats due by the
    // machine's time; gives the host actions among it (a pad's buttons).
    std::vector<ActionInput> service(pc::Machine& machine) { return keys_.service(machine); }
    // The machine time of the next repeat, or never.
    pc::TimeNs nextEventTime() const { return keys_.nextEventTime(); }

  private:
    std::optional<WindowEvent> keyDown(const SDL_KeyboardEvent& key);
    std::optional<WindowEvent> keyUp(const SDL_KeyboardEvent& key);

    ControlKeys keys_;
    WindowActionKeys actionKeys_;
    SdlGamepads gamepads_{keys_};
};

}  // namespace host
