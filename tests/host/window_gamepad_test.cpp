// Gamepads in the window: the demo runs in this process in the SDL window on an X server of
// the test's own, and SDL's virtual joystick, plugged in at the first title screen, is
// driven by a script of presses on the program's thread: a button passes both title
// screens, the d-pad steers, the stick steers only past its dead zone, every input of the
// gamepad table gives the keys (or the emulator's control) that the table names, and a pad's
// button and a key of the keyboard within one pump of the window's events are typed in the
// order they came. Each change of the pad is pumped into SDL's queue at once, and each step
// waits for what it needs: the window has taken the events, the program the keys.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "driver/program.h"
#include "platform/host/control_keys.h"
#include "platform/host/sdl/sdl_window.h"
#include "platform/pc/sound_devices.h"
#include "scene/flight_state.h"
#include "tests/host/host_tools.h"
#include "tests/support/test_machine.h"

#ifdef TAEDQUEN_LEAK_SUPPRESSIONS
// The window runs in this process: LeakSanitizer takes the window runs' suppressions here, as
// the launcher's runs take them from their environment.
extern "C" const char* __lsan_default_options() {
    return "suppressions=" TAEDQUEN_LEAK_SUPPRESSIONS ":print_suppressions=0";
}
#endif

namespace {

using host::Control;
using host::PadAxis;
using host::PadButton;
using HostClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The game controller buttons and axes the virtual pad has, in SDL's order: SDL maps the
// joystick's button i and axis i to the controller's.
constexpr int padButtons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
constexpr int padAxes = SDL_CONTROLLER_AXIS_MAX;

SDL_GameControllerButton sdlButton(PadButton b) {
    switch (b) {
        case PadButton::a:
            return SDL_CONTROLLER_BUTTON_A;
        case PadButton::b:
            return SDL_CONTROLLER_BUTTON_B;
        case PadButton::x:
            return SDL_CONTROLLER_BUTTON_X;
        case PadButton::y:
            return SDL_CONTROLLER_BUTTON_Y;
        case PadButton::leftShoulder:
            return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
        case PadButton::rightShoulder:
            return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
        case PadButton::back:
            return SDL_CONTROLLER_BUTTON_BACK;
        case PadButton::start:
            return SDL_CONTROLLER_BUTTON_START;
        case PadButton::leftStick:
            return SDL_CONTROLLER_BUTTON_LEFTSTICK;
        case PadButton::rightStick:
            return SDL_CONTROLLER_BUTTON_RIGHTSTICK;
        case PadButton::dpadUp:
            return SDL_CONTROLLER_BUTTON_DPAD_UP;
        case PadButton::dpadDown:
            return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
        case PadButton::dpadLeft:
            return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
        case PadButton::dpadRight:
            return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
        case PadButton::guide:
            return SDL_CONTROLLER_BUTTON_GUIDE;
        default:
            return SDL_CONTROLLER_BUTTON_INVALID;  // the triggers are axes in SDL
    }
}

SDL_GameControllerAxis sdlAxis(PadAxis a) {
    switch (a) {
        case PadAxis::leftX:
            return SDL_CONTROLLER_AXIS_LEFTX;
        case PadAxis::leftY:
            return SDL_CONTROLLER_AXIS_LEFTY;
        case PadAxis::rightX:
            return SDL_CONTROLLER_AXIS_RIGHTX;
        default:
            return SDL_CONTROLLER_AXIS_RIGHTY;
    }
}

// SDL's virtual joystick as a game controller.
class VirtualPad {
  public:
    void plugIn() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = padAxes;
        desc.nbuttons = padButtons;
        desc.button_mask = (1U << padButtons) - 1;
        desc.axis_mask = (1U << padAxes) - 1;
        desc.name = "taedquen test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(index);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
        index_ = index;
        for (int trigger : {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT}) {
            SDL_JoystickSetVirtualAxis(joystick_, trigger, SDL_JOYSTICK_AXIS_MIN);
        }
    }
    ~VirtualPad() {
        if (joystick_ != nullptr) {
            SDL_JoystickClose(joystick_);
            SDL_JoystickDetachVirtual(index_);
        }
    }
    bool opened() const {
        return joystick_ != nullptr &&
               SDL_GameControllerFromInstanceID(SDL_JoystickInstanceID(joystick_)) != nullptr;
    }
    void set(const host::PadInput& input, bool down) {
        if (input.isAxis) {
            const auto axis = static_cast<PadAxis>(input.index);
            stick(axis, down ? static_cast<float>(input.side) : 0.0F);
        } else if (input.index == static_cast<uint8_t>(PadButton::rightTrigger) ||
                   input.index == static_cast<uint8_t>(PadButton::leftTrigger)) {
            const int trigger = input.index == static_cast<uint8_t>(PadButton::rightTrigger)
                                    ? SDL_CONTROLLER_AXIS_TRIGGERRIGHT
                                    : SDL_CONTROLLER_AXIS_TRIGGERLEFT;
            SDL_JoystickSetVirtualAxis(joystick_, trigger,
                                       down ? SDL_JOYSTICK_AXIS_MAX : SDL_JOYSTICK_AXIS_MIN);
            SDL_PumpEvents();
        } else {
            press(static_cast<PadButton>(input.index), down);
        }
    }
    void press(PadButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, sdlButton(b), down ? 1 : 0);
        SDL_PumpEvents();
    }
    void stick(PadAxis a, float fraction) {
        SDL_JoystickSetVirtualAxis(joystick_, sdlAxis(a), static_cast<int16_t>(fraction * 32767));
        SDL_PumpEvents();
    }

  private:
    SDL_Joystick* joystick_ = nullptr;
    int index_ = -1;
};

class KeysTaken : public pc::KeyTakeListener {
  public:
    void keyTaken(uint16_t keyWord, bool, pc::InputStamp typed, pc::KeyTaker) override {
        taken.push_back(keyWord);
        typedAt.push_back(typed.timeNs);
    }
    std::vector<uint16_t> wordsSince(std::size_t from) const {
        return {taken.begin() + static_cast<std::ptrdiff_t>(from), taken.end()};
    }
    std::vector<uint16_t> taken;
    std::vector<pc::TimeNs> typedAt;  // the machine time each was typed
};

// A key of the keyboard pressed and let go, as SDL queues it for the window.
void pushKey(SDL_Scancode code) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = code;
        SDL_PushEvent(&event);
    }
}

// The window has taken every key and pad event from SDL's queue, and applied them.
bool windowTookEvents() {
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_CONTROLLERSENSORUPDATE) == 0;
}

// Steps in turn at the machine's service points: each waits until ready() holds, then acts.
// Host time for the spans held, since the emulator's pause stops the machine's.
class PadScript : public pc::Frontend {
  public:
    struct Step {
        std::string what;
        std::function<bool(pc::Machine&)> ready;
        std::function<void(pc::Machine&)> act;
    };
    void then(std::string what, std::function<bool(pc::Machine&)> ready,
              std::function<void(pc::Machine&)> act) {
        steps_.push_back({std::move(what), std::move(ready), std::move(act)});
    }
    // A step that acts after ms of host time: a span held, which is what is measured.
    void after(int ms, std::string what, std::function<void(pc::Machine&)> act) {
        then(
            std::move(what),
            [this, ms](pc::Machine&) { return HostClock::now() - stepStart_ >= milliseconds(ms); },
            std::move(act));
    }
    void service(pc::Machine& machine) override {
        if (next_ >= steps_.size()) {
            return;
        }
        if (next_ == 0 && stepStart_ == HostClock::time_point{}) {
            stepStart_ = HostClock::now();
        }
        Step& step = steps_[next_];
        if (step.ready(machine)) {
            step.act(machine);
            ++next_;
            stepStart_ = HostClock::now();
        } else if (HostClock::now() - stepStart_ > std::chrono::seconds(40)) {
            stuckAt = step.what + " (waiting for " +
                      std::to_string(static_cast<int>(machine.inputWait())) + ", mode " +
                      std::to_string(machine.vga().mode()) + ", " +
                      std::to_string(machine.framesCopied()) + " frames)";
            next_ = steps_.size();
            machine.requestBreak();
        }
    }
    bool finished() const { return next_ >= steps_.size(); }
    std::string stuckAt;

  private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    HostClock::time_point stepStart_{};
};

TEST(WindowGamepad, APadPluggedInMidRunPassesTheTitlesSteersAndGivesEveryKeyOfTheTable) {
    if (!host_tests::findTool("Xvfb")) {
        GTEST_SKIP() << "needs Xvfb";
    }
    host_tests::VirtualDisplay display;
    ASSERT_TRUE(display.running());
    for (const auto& [name, value] : host_tests::windowEnvironment(display)) {
        if (name != "LSAN_OPTIONS") {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    // SDL passes a pad's input only to a window with the keyboard focus, which a bare X
    // server gives nobody.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    testing_support::ScratchFolder drive;
    testing_support::copyBundledDriveC(drive, {{25, "65535"}});

    pc::Machine machine;
    machine.files().mapDrive('C', drive.path());
    machine.files().mapDrive('D', testing_support::bundledData() / "d");
    std::string error;
    pc::SoundDevices sound(machine, *pc::parseSoundCard("none", error));
    pc::KeptConsole console;
    machine.setConsole(&console);
    KeysTaken keys;
    machine.keyboard().setTakeListener(&keys);
    PadScript script;
    machine.addFrontend(&script);
    std::string whyNot;
    auto window = host::SdlWindow::open(whyNot, {.size = host::PixelSize{640, 480}});
    ASSERT_TRUE(window) << whyNot;
    window->attach(machine);
    machine.addFrontend(window.get());

    VirtualPad pad;
    const auto waitingForKey = [](pc::Machine& m) { return m.inputWait() == pc::InputWait::key; };
    const auto always = [](pc::Machine&) { return true; };
    // What the pad typed is applied and taken by the program.
    const auto allTaken = [](pc::Machine& m) {
        return windowTookEvents() && m.keyboard().count() == 0;
    };
    script.then("the credits' key wait", waitingForKey, [&](pc::Machine&) { pad.plugIn(); });
    // Plugged in while the demo runs: the window opens it at its next pump.
    script.then(
        "the pad opened", [&](pc::Machine&) { return pad.opened(); },
        [&](pc::Machine&) { pad.press(PadButton::a, true); });
    script.then(
        "A's Enter taken", [&](pc::Machine&) { return keys.taken.size() == 1; },
        [&](pc::Machine&) { pad.press(PadButton::a, false); });
    script.then(
        "the motto's key wait",
        [&](pc::Machine& m) { return windowTookEvents() && waitingForKey(m); },
        [&](pc::Machine&) { pad.press(PadButton::a, true); });
    script.then(
        "A's second Enter taken", [&](pc::Machine&) { return keys.taken.size() == 2; },
        [&](pc::Machine&) { pad.press(PadButton::a, false); });
    script.then(
        "the scene, the plane at its height",
        [](pc::Machine& m) { return m.nextKeyPollFrame().value_or(0) > 101; },
        [&](pc::Machine&) {
            ASSERT_EQ(keys.taken.size(), 2u);
            EXPECT_EQ(keys.wordsSince(0), (std::vector<uint16_t>{0x1C0D, 0x1C0D}));  // Enter
        });

    // The d-pad held: Up at once and repeated, each a step of the pitch.
    double angleX = 0;
    std::size_t from = 0;
    script.then("d-pad up", always, [&](pc::Machine&) {
        angleX = scene::flightState.angleX;
        from = keys.taken.size();
        pad.press(PadButton::dpadUp, true);
    });
    script.after(1200, "d-pad up held", [&](pc::Machine&) { pad.press(PadButton::dpadUp, false); });
    script.then("d-pad let go", allTaken, [&](pc::Machine&) {
        const auto words = keys.wordsSince(from);
        EXPECT_GE(words.size(), 5u) << "a held d-pad repeats";
        EXPECT_EQ(words, std::vector<uint16_t>(words.size(), 0x4800));
        EXPECT_DOUBLE_EQ(scene::flightState.angleX,
                         angleX + 2.0 * static_cast<double>(words.size()));
    });

    // Under fast-forward too the repeat runs in machine time: 10.9 a second of it, however
    // fast the machine passes the host's time.
    script.then("d-pad up under fast-forward", always, [&](pc::Machine& m) {
        from = keys.taken.size();
        m.setRunMode(pc::RunMode::fastForward);
        pad.press(PadButton::dpadUp, true);
    });
    script.after(400, "d-pad up held under fast-forward",
                 [&](pc::Machine&) { pad.press(PadButton::dpadUp, false); });
    script.then("d-pad let go under fast-forward", allTaken, [&](pc::Machine& m) {
        m.setRunMode(pc::RunMode::normal);
        const std::size_t typed = keys.taken.size() - from;
        ASSERT_GE(typed, 3u);
        const pc::TimeNs spanNs = keys.typedAt.back() - keys.typedAt[from];
        const pc::TimeNs repeatingNs = spanNs - host::typematicDelayNs;
        // The first, the one after the delay, then one every period of machine time.
        EXPECT_NEAR(
            static_cast<double>(typed),
            2.0 + static_cast<double>(repeatingNs) / static_cast<double>(host::typematicPeriodNs),
            1.0)
            << typed << " keys in " << spanNs / pc::nsPerMs << " ms of machine time";
    });

    // The stick: inside its dead zone nothing, past it Left as from the d-pad.
    double angleZ = 0;
    script.then("stick a little left", always, [&](pc::Machine&) {
        angleZ = scene::flightState.angleZ;
        from = keys.taken.size();
        pad.stick(PadAxis::leftX, -0.4F);
    });
    script.after(800, "stick a little left held", [&](pc::Machine&) {
        EXPECT_EQ(keys.taken.size(), from) << "the dead zone let a key through";
        EXPECT_EQ(scene::flightState.angleZ, angleZ);
        pad.stick(PadAxis::leftX, -0.9F);
    });
    script.after(800, "stick far left held", [&](pc::Machine&) { pad.stick(PadAxis::leftX, 0); });
    script.then("stick let go", allTaken, [&](pc::Machine&) {
        const auto words = keys.wordsSince(from);
        EXPECT_GE(words.size(), 2u);
        EXPECT_EQ(words, std::vector<uint16_t>(words.size(), 0x4B00));
        EXPECT_DOUBLE_EQ(scene::flightState.angleZ,
                         angleZ + 3.0 * static_cast<double>(words.size()));
    });

    // Every input of the table, briefly (shorter than the typematic delay), F10 last.
    const host::PadBinding* end = nullptr;
    for (const host::PadBinding& binding : host::padBindings()) {
        if (binding.target == host::PadTarget{Control::f10}) {
            end = &binding;
            continue;
        }
        const std::string name(binding.input.name);
        const bool hostControl = std::holds_alternative<host::HostAction>(binding.target);
        const pc::RunMode mode = binding.target == host::PadTarget{host::HostAction::pause}
                                     ? pc::RunMode::paused
                                     : pc::RunMode::fastForward;
        for (int time = 0; time < (hostControl ? 2 : 1); ++time) {
            script.then(name, always, [&, binding](pc::Machine&) {
                from = keys.taken.size();
                pad.set(binding.input, true);
            });
            script.then(
                name + " held", [](pc::Machine&) { return windowTookEvents(); },
                [&, binding](pc::Machine&) { pad.set(binding.input, false); });
            script.then(
                name + " let go", allTaken, [&, binding, hostControl, mode, time](pc::Machine& m) {
                    if (hostControl) {
                        EXPECT_EQ(m.runMode(), time == 0 ? mode : pc::RunMode::normal) << name;
                        EXPECT_EQ(keys.taken.size(), from) << name;
                    } else {
                        EXPECT_EQ(keys.wordsSince(from),
                                  host::controlKeyWords(std::get<Control>(binding.target),
                                                        pc::InputWait::none))
                            << name;
                    }
                });
        }
    }
    // A pad's button (LB, Z) and a key (X), or the other way round, within one pump of the
    // window's events: typed in the order they came.
    for (const bool padFirst : {true, false}) {
        script.then("LB and X within one pump", always, [&, padFirst](pc::Machine&) {
            from = keys.taken.size();
            if (!padFirst) {
                pushKey(SDL_SCANCODE_X);
            }
            pad.press(PadButton::leftShoulder, true);
            pad.press(PadButton::leftShoulder, false);
            if (padFirst) {
                pushKey(SDL_SCANCODE_X);
            }
        });
        script.then("LB and X taken", allTaken, [&, padFirst](pc::Machine&) {
            constexpr uint16_t z = 0x2C7A;
            constexpr uint16_t x = 0x2D78;
            const std::vector<uint16_t> inOrder =
                padFirst ? std::vector<uint16_t>{z, x} : std::vector<uint16_t>{x, z};
            EXPECT_EQ(keys.wordsSince(from), inOrder);
        });
    }

    ASSERT_NE(end, nullptr);
    script.then(std::string(end->input.name), always,
                [&](pc::Machine&) { pad.set(end->input, true); });

    int status = -1;
    {
        pc::MachineScope scope(machine);
        try {
            driver::runProgram();
        } catch (const pc::ProgramTermination& termination) {
            status = termination.status;
        }
    }
    machine.keyboard().setTakeListener(nullptr);
    EXPECT_EQ(script.stuckAt, "");
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(keys.taken.empty());
    EXPECT_EQ(keys.taken.back(), 0x4400) << "the demo ended on F10";
}

}  // namespace
