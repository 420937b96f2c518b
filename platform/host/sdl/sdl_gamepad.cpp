/*
 * Follows the game controllers SDL reports and turns their buttons and axes into held controls. An
 * added device is opened and kept in pads_, and a removed one is closed and dropped. A button or
 * axis event changes the PadState of its pad, and the controls worked out from that whole state go
 * to the shared ControlKeys under the pad's instance id. Setup also retries the mappings given in
 * the environment, so that a bad one is reported on stderr.
 */
#include "platform/host/sdl/sdl_gamepad.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/quoted_input.h"

namespace host {

namespace {

// Nothing for a button the table has no place for; handle() then leaves the pad's state and held
// controls as they were.
std::optional<PadButton> padButton(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::a;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::b;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::x;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return PadButton::guide;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return PadButton::leftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return PadButton::rightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::leftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::rightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::dpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::dpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::dpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::dpadRight;
        default:
            return std::nullopt;  // the paddles, the touchpad, a share button
    }
}

// A stick axis from -1 to 1, a trigger from 0 to 1.
float fraction(int16_t value) {
    // The clamp matters at the negative end: -32768 / 32767 is just below -1, while 32767 gives
    // exactly 1.
    return std::clamp(static_cast<float>(value) / 32767.0F, -1.0F, 1.0F);
}

// The sticks go to the state's axes, but the two triggers go to its buttons, as a pull between 0
// and 1 on the scale where a plain button is 0 or 1. An axis not listed changes nothing.
void setAxis(PadState& state, uint8_t sdlAxis, int16_t value) {
    switch (sdlAxis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            state.axis(PadAxis::leftX) = fraction(value);
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            state.axis(PadAxis::leftY) = fraction(value);
            break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            state.axis(PadAxis::rightX) = fraction(value);
            break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            state.axis(PadAxis::rightY) = fraction(value);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            state.button(PadButton::leftTrigger) = fraction(value);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            state.button(PadButton::rightTrigger) = fraction(value);
            break;
        default:
            break;
    }
}

// What a mapping looks like, for the messages about one that is missing or wrong.
constexpr const char* mappingForm = "GUID,name,a:b0,b:b1,x:b2,y:b3,...";

// SDL's reason, which may quote the mapping: no control bytes of it reach the terminal.
std::string sdlReason() {
    // A copy, since SDL's own buffer is overwritten by its next error and must not be edited here.
    std::string reason = SDL_GetError();
    for (char& c : reason) {
        const auto byte = static_cast<unsigned char>(c);
        c = byte < 0x20 || byte == 0x7F ? '?' : c;
    }
    // Bytes are replaced one for one before the cut, so the result has at most 160 bytes of the
    // reason and the three dots.
    return reason.size() > 160 ? reason.substr(0, 160) + "..." : reason;
}

// SDL takes its mappings from the environment by itself and passes over those it cannot
// use without a word: each is tried again here, and what fails is said with SDL's reason.
void checkMappingsFromEnvironment() {
    // An unset or empty variable names no file. The file is opened only to learn whether it can be
    // read; its lines are not parsed here.
    if (const char* file = std::getenv("SDL_GAMECONTROLLERCONFIG_FILE");
        file != nullptr && *file != '\0') {
        if (std::FILE* readable = std::fopen(file, "rb")) {
            std::fclose(readable);
        } else {
            // errno still holds fopen's reason only if nothing before strerror changes it, so no
            // other call belongs between the failed open and this message.
            std::fprintf(stderr,
                         "taedquen: SDL_GAMECONTROLLERCONFIG_FILE: cannot read %s: %s; its "
                         "mappings are not used\n",
                         quotedInput(file, 200).c_str(), std::strerror(errno));
        }
    }
    const char* config = std::getenv("SDL_GAMECONTROLLERCONFIG");
    if (config == nullptr) {
        return;
    }
    const std::string_view all(config);
    // Start may equal the size, where find gives npos and the line comes out empty. For "a\nb" the
    // lines are 0 to 1 and 2 to 3, then start is 4 and the loop ends. Since start moves past end
    // each time, it cannot stall.
    for (std::size_t start = 0; start <= all.size();) {
        const std::size_t end = std::min(all.find('\n', start), all.size());
        std::string line(all.substr(start, end - start));
        start = end + 1;
        // Text with CR LF line ends leaves the CR on the line; without this a blank line would be
        // tried as a mapping.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // SDL gives 1 for a mapping added and 0 for one it already had and updated, which is usual
        // here because it has read the same variable; only -1 is a failure.
        if (SDL_GameControllerAddMapping(line.c_str()) < 0) {
            std::fprintf(stderr,
                         "taedquen: SDL_GAMECONTROLLERCONFIG: the mapping %s does not parse "
                         "(%s); a mapping reads %s\n",
                         quotedInput(line, 80).c_str(), sdlReason().c_str(), mappingForm);
        }
    }
}

}  // namespace

SdlGamepads::SdlGamepads(ControlKeys& keys) : keys_(keys) {
    // Buttons by their place on the pad, as the gamepad table names them, also on pads
    // whose letters stand the other way round.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    // The pads present now come as device events at the next pump, as later ones do.
    initialised_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // Without the subsystem the object stays usable with no pads, and the mappings are not tried.
    if (!initialised_) {
        std::fprintf(stderr, "taedquen: no gamepads (%s)\n", SDL_GetError());
        return;
    }
    checkMappingsFromEnvironment();
}

SdlGamepads::~SdlGamepads() {
    // The handles are closed while the subsystem still runs, as quitting it first would leave them
    // dangling.
    for (Pad& pad : pads_) {
        SDL_GameControllerClose(pad.controller);
    }
    // SDL counts the starts of a subsystem, so only a start that succeeded is paired with a quit.
    if (initialised_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

// The pointer goes into pads_ and holds only until the next pad is added or erased; null when the
// id is not open.
SdlGamepads::Pad* SdlGamepads::find(SDL_JoystickID id) {
    const auto at =
        std::find_if(pads_.begin(), pads_.end(), [id](const Pad& pad) { return pad.id == id; });
    return at == pads_.end() ? nullptr : &*at;
}

void SdlGamepads::open(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        std::fprintf(stderr, "taedquen: gamepad %d: %s\n", deviceIndex, SDL_GetError());
        return;
    }
    // The device index is good only for opening, as it shifts when devices come and go. The later
    // events name the pad by its instance id, so that is what is kept.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (find(id) != nullptr) {
        // SDL counts opens of one device, so this gives back the second open alone.
        SDL_GameControllerClose(controller);  // told twice: the first handle stays
        return;
    }
    pads_.push_back({controller, id, {}});
}

void SdlGamepads::close(SDL_JoystickID id) {
    // Dropped before the lookup, so nothing stays held under this id, whether or not the pad is
    // found.
    keys_.drop(id);
    if (Pad* pad = find(id)) {
        SDL_GameControllerClose(pad->controller);
        // The difference of the pointers is the pad's index, as a vector's elements lie in one
        // row. The handle had to be closed first, for pad does not outlive the erase.
        pads_.erase(pads_.begin() + (pad - pads_.data()));
    }
}

// Counts a button that padButton() does not know, too.
bool SdlGamepads::isButtonPress(const SDL_Event& event) {
    return event.type == SDL_CONTROLLERBUTTONDOWN;
}

bool SdlGamepads::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_JOYDEVICEADDED:
            // A device with a mapping also brings SDL_CONTROLLERDEVICEADDED, which opens it; here
            // only one without a mapping is reported.
            if (SDL_IsGameController(event.jdevice.which) == SDL_FALSE) {
                const char* name = SDL_JoystickNameForIndex(event.jdevice.which);
                // 32 hex digits and the closing null.
                char guid[33] = {};
                SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(event.jdevice.which), guid,
                                          sizeof guid);
                std::fprintf(stderr,
                             "taedquen: joystick %s (GUID %s) is not in SDL's game controller "
                             "database: not used; a mapping in SDL_GAMECONTROLLERCONFIG adds it, "
                             "%s,name,a:b0,b:b1,... (see the README)\n",
                             quotedInput(name != nullptr ? name : "?", 80).c_str(), guid, guid);
            }
            return true;
        case SDL_CONTROLLERDEVICEADDED:
            // Here which is a device index, whereas in the removal below it is an instance id.
            open(event.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            close(event.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (Pad* pad = find(event.cbutton.which)) {
                if (const auto button = padButton(event.cbutton.button)) {
                    pad->state.button(*button) = event.cbutton.state == SDL_PRESSED ? 1.0F : 0.0F;
                    // Each event on its own, so a press and release in one pump still count.
                    keys_.hold(pad->id, padControls(pad->state));
                }
            }
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (Pad* pad = find(event.caxis.which)) {
                // The whole state is translated again, so controls from other inputs still held on
                // the pad are kept.
                setAxis(pad->state, event.caxis.axis, event.caxis.value);
                keys_.hold(pad->id, padControls(pad->state));
            }
            return true;
        // Taken without effect: a mapped pad sends its raw joystick events beside the controller
        // ones, and acting on both would count an input twice.
        case SDL_JOYDEVICEREMOVED:
        case SDL_JOYAXISMOTION:
        case SDL_JOYBALLMOTION:
        case SDL_JOYHATMOTION:
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
        case SDL_JOYBATTERYUPDATED:
        case SDL_CONTROLLERDEVICEREMAPPED:
        case SDL_CONTROLLERTOUCHPADDOWN:
        case SDL_CONTROLLERTOUCHPADMOTION:
        case SDL_CONTROLLERTOUCHPADUP:
        case SDL_CONTROLLERSENSORUPDATE:
            return true;
        default:
            return false;
    }
}

}  // namespace host
