#include "platform/host/sdl/sdl_window.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/host/apply_host_action.h"
#include "platform/host/host_pacer.h"
#include "platform/host/numbered_moments.h"
#include "platform/host/numbered_screenshots.h"
#include "platform/host/sdl/display_loss.h"
#include "platform/host/sdl/window_icon.h"
#include "platform/host/sdl/window_input.h"
#include "platform/host/sdl/window_screen.h"
#include "platform/host/window_title.h"

namespace host {

namespace {

using HostClock = std::chrono::steady_clock;
constexpr auto eventInterval = std::chrono::milliseconds(4);
// The longest the machine sleeps in a wait before the window looks at its events again.
constexpr pc::TimeNs maxSleepNs = 10 * pc::nsPerMs;

pc::TimeNs hostNowNs() noexcept {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(HostClock::now().time_since_epoch())
        .count();
}

void sleepHost(pc::TimeNs ns) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

// The window's first inside size: the largest whole multiple of 640x480 that fits the
// desktop with room for the window's frame, so both modes fill it at integer scale.
SDL_Point defaultWindowSize() {
    SDL_Rect usable{0, 0, 640, 480};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return {640, 480};
    }
    const int factor = std::max(1, std::min(usable.w / 640, (usable.h - 64) / 480));
    return {640 * factor, 480 * factor};
}

// SDL's stand-ins for a display: they draw into memory and take no keys.
bool isInvisibleVideoDriver(std::string_view name) {
    return name == "offscreen" || name == "dummy";
}

// "no display", and the display the environment named where there is one that did not answer.
std::string noDisplayReason() {
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return std::string(SdlWindow::noDisplay) + " (" + variable + "=" + value +
                   " could not be opened)";
        }
    }
    return std::string(SdlWindow::noDisplay);
}

}  // namespace

// The window's parts wired: its input, its screen, its title, its own actions
// (fullscreen, a screenshot) and the end's wait.
struct SdlWindow::Impl {
    SDL_Window* window = nullptr;
    std::optional<WindowScreen> screen;
    WindowInput input;
    HostClock::time_point lastEvents{};
    bool fullscreen = false;
    bool closed = false;
    bool lost = false;   // destroyed by another X client
    bool ended = false;  // the program has ended; the window shows its last screen
    NumberedScreenshots screenshots;
    bool screenshotFailed = false;
    NumberedMoments moments;
    std::optional<WindowTitleState> shownTitle;
    bool saidWhereWaits = false;
    std::vector<std::string> fileNotes;  // the launcher's, then the readers'
    HostPacer pacer{&hostNowNs, &sleepHost, maxSleepNs};

    ~Impl() {
        screen.reset();  // its renderer before the window
        if (window) {
            letGoOfDestroyedWindow();
            SDL_DestroyWindow(window);
            settleWindowErrors();
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // A window another program destroyed ends the run as a close does, with status 1.
    bool noteLoss(pc::Machine& machine) {
        if (!lost && windowDestroyed()) {
            lost = true;
            closed = true;
            std::fputs("taedquen: another program destroyed the window: ending the run\n", stderr);
            machine.requestBreak();
        }
        return lost;
    }

    void act(pc::Machine& machine, const WindowEvent& event) {
        switch (event.kind) {
            case WindowEvent::Kind::closed:
                closed = true;
                machine.requestBreak();
                break;
            case WindowEvent::Kind::destroyed:
                noteLoss(machine);
                break;
            case WindowEvent::Kind::redraw:
                screen->redraw();
                break;
            case WindowEvent::Kind::action:
                useAction(machine, event.action);
                break;
            case WindowEvent::Kind::keyPress:
                break;  // the input queued it
        }
    }

    // The window carries out its own actions; the others act on the machine.
    void useAction(pc::Machine& machine, ActionInput action) {
        if (action.down && action.action == HostAction::toggleFullscreen) {
            setFullscreen(!fullscreen);
        } else if (action.down && action.action == HostAction::screenshot) {
            screenshotFailed |= !screenshots.saveShown(machine);
        } else if (action.down && action.action == HostAction::saveMoment) {
            moments.saveShown(machine);
        }
        if (const std::string why = applyHostAction(machine, action); !why.empty()) {
            const HostActionInfo& info = hostActionInfo(action.action);
            std::fprintf(stderr, "taedquen: %.*s: not now: %s\n",
                         static_cast<int>(info.keys.size()), info.keys.data(), why.c_str());
        }
        updateTitle(machine);
    }

    void updateTitle(const pc::Machine& machine) {
        WindowTitleState state = windowTitleState(machine);
        if (ended) {
            state.wait = pc::InputWait::none;
            state.ended = true;
            for (const std::string& note : fileNotes) {
                state.notes += (state.notes.empty() ? "" : "; ") + note;
            }
        }
        if (shownTitle != state) {
            shownTitle = state;
            SDL_SetWindowTitle(window, windowTitle(state).c_str());
        }
    }

    void setFullscreen(bool on) {
        if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            std::fprintf(stderr, "taedquen: fullscreen: %s\n", SDL_GetError());
            return;
        }
        fullscreen = on;
        SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
        screen->redraw();
    }

    void present(pc::Machine& machine, bool force) {
        if (!lost) {
            screen->present(machine, force);
        }
    }

    // Until a key that is the program's kind, a pad's button or the window's close.
    void waitForKeyOrClose(pc::Machine& machine, const std::function<bool()>& interrupted) {
        // The program has ended: machine time goes on with the host's, for the cursor's
        // blinking.
        const pc::TimeNs machineStart = machine.now();
        const HostClock::time_point hostStart = HostClock::now();
        while (!interrupted() && !noteLoss(machine)) {
            // Polled, not waited for: SDL's wait has the X server wake it through a second
            // connection, a message to the window that can arrive once the window is gone
            // (an X error, which ends the process with status 1).
            while (const auto event = input.next()) {
                using Kind = WindowEvent::Kind;
                if (event->kind == Kind::closed || event->kind == Kind::destroyed ||
                    event->kind == Kind::keyPress) {
                    return;
                }
                act(machine, *event);
            }
            SDL_Delay(10);
            const auto hostSince = HostClock::now() - hostStart;
            machine.clock().advanceTo(
                machineStart +
                std::chrono::duration_cast<std::chrono::nanoseconds>(hostSince).count());
            machine.display().atServicePoint(machine.now());
            present(machine, false);
        }
    }
};

std::unique_ptr<SdlWindow> SdlWindow::open(std::string& whyNot, const WindowOptions& options) {
    // SDL falls back on drivers that show nothing when no display is reachable: a window
    // there would wait for keys nobody can press.
    const bool initialised = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const std::string_view driver =
        initialised && SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    if (!initialised || isInvisibleVideoDriver(driver)) {
        whyNot = noDisplayReason();
        if (initialised) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const SDL_Point size =
        options.size ? SDL_Point{options.size->width, options.size->height} : defaultWindowSize();
    impl->window =
        SDL_CreateWindow("taedquen", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                             (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (impl->window == nullptr) {
        whyNot = "no window (" + std::string(SDL_GetError()) + ")";
        return nullptr;
    }
    setWindowIcon(impl->window);
    watchDisplayLoss();
    impl->fullscreen = options.fullscreen;
    if (options.fullscreen) {
        SDL_ShowCursor(SDL_DISABLE);
    }
    auto presenter = choosePresenter(impl->window, whyNot);
    if (presenter == nullptr) {
        whyNot = "no window (" + whyNot + ")";
        return nullptr;
    }
    // Only now: a renderer may have made the window anew.
    watchWindowDestruction(impl->window);
    SDL_DisplayMode mode;
    HostClock::duration refresh = std::chrono::microseconds(16'667);
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(impl->window), &mode) == 0 &&
        mode.refresh_rate > 0) {
        refresh = std::chrono::microseconds(1'000'000 / mode.refresh_rate);
    }
    impl->screen.emplace(std::move(presenter), refresh, options.scaling);
    return std::unique_ptr<SdlWindow>(new SdlWindow(std::move(impl)));
}

SdlWindow::SdlWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlWindow::~SdlWindow() = default;

bool SdlWindow::screenshotsWritten() const {
    return !impl_->screenshotFailed;
}

void SdlWindow::saveMomentsWith(MomentText text) {
    impl_->moments.setText(std::move(text));
}

void SdlWindow::momentReached(pc::Machine& machine) {
    impl_->pacer.reanchor();
    impl_->present(machine, true);
    impl_->updateTitle(machine);
}

void SdlWindow::attach(pc::Machine& machine) {
    Impl& impl = *impl_;
    impl.pacer.hostWake = [&impl, &machine] { return impl.screen->nextPresentNs(machine); };
    machine.setPacer(&impl.pacer);
}

void SdlWindow::service(pc::Machine& machine) {
    const auto now = HostClock::now();
    const bool pump = now - impl_->lastEvents >= eventInterval;
    if (pump) {
        impl_->lastEvents = now;
        if (impl_->noteLoss(machine)) {
            return;
        }
        while (const auto event = impl_->input.next()) {
            impl_->act(machine, *event);
        }
    }
    // At every service point: what came in its order, and the repeats due in machine time.
    for (const ActionInput action : impl_->input.service(machine)) {
        impl_->useAction(machine, action);
    }
    if (pump) {
        impl_->updateTitle(machine);
    }
    impl_->present(machine, false);
}

pc::TimeNs SdlWindow::nextEventTime(const pc::Machine&) const {
    return impl_->input.nextEventTime();
}

void SdlWindow::frameCopied(pc::Machine& machine, uint64_t) {
    impl_->present(machine, false);
}

void SdlWindow::modeSet(pc::Machine& machine) {
    impl_->present(machine, true);
}

void SdlWindow::inputWaitChanged(pc::Machine& machine) {
    // Someone at the terminal that started the run would otherwise wait there.
    if (impl_->saidWhereWaits || machine.inputWait() == pc::InputWait::none ||
        ::isatty(STDIN_FILENO) != 1) {
        return;
    }
    impl_->saidWhereWaits = true;
    std::fputs(
        "taedquen: the demo waits for you in its window: keys go to it there, and a line "
        "typed here with Enter reaches it too\n",
        stderr);
}

bool SdlWindow::takesKeys() const {
    return !impl_->closed;
}

const char* SdlWindow::endedRun() const {
    if (impl_->lost) {
        return "the window's destruction";
    }
    return impl_->closed ? "closing the window" : nullptr;
}

bool SdlWindow::lost() const {
    return impl_->lost;
}

void SdlWindow::noteFiles(std::vector<std::string> notes) {
    impl_->fileNotes.insert(impl_->fileNotes.begin(), notes.begin(), notes.end());
}

void SdlWindow::hostNote(pc::Machine&, std::string_view note) {
    impl_->fileNotes.emplace_back(note);
}

void SdlWindow::showEndUntilKey(pc::Machine& machine, const std::function<bool()>& interrupted) {
    if (impl_->closed || !machine.endedOnMessage()) {
        return;
    }
    machine.latchEndScreen();
    impl_->present(machine, true);
    impl_->ended = true;
    impl_->updateTitle(machine);
    if (::isatty(STDIN_FILENO) == 1) {
        std::fputs(
            "taedquen: the demo has ended: the window shows its last screen until a key "
            "there, or Enter here\n",
            stderr);
    }
    impl_->waitForKeyOrClose(machine, interrupted);
}

}  // namespace host
