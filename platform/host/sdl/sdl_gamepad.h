// Gamepads in the window through SDL's game controller API: SDL's mapping database (its own
// built in, plus SDL_GAMECONTROLLERCONFIG or the file SDL_GAMECONTROLLERCONFIG_FILE names),
// each pad opened when it is plugged in (also those present at the start) and closed when
// it goes; their buttons and sticks become the demo's keys by the table of controls.h, held
// in the window's ordered input (ControlKeys) in their turn among its other events. A
// joystick without a mapping is named once on stderr. As SDL does by default, a pad acts
// only while the window has the keyboard focus.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/host/control_keys.h"

namespace host {

class SdlGamepads {
  public:
    explicit SdlGamepads(ControlKeys& keys);
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    // Takes the joystick and controller events among the window's; false for any other.
    bool handle(const SDL_Event& event);
    // Whether the event is a press of a pad's button (which ends the wait at the end).
    static bool isButtonPress(const SDL_Event& event);

  private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        PadState state;
    };
    void open(int deviceIndex);
    void close(SDL_JoystickID id);
    Pad* find(SDL_JoystickID id);

    bool initialised_ = false;
    std::vector<Pad> pads_;
    ControlKeys& keys_;
};

}  // namespace host
