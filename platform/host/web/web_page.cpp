#include "platform/host/web/web_page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "platform/host/web/page_clock.h"
#include "platform/host/web/page_script.h"
#include "platform/host/window_title.h"

namespace host {

namespace {

constexpr const char* canvasTarget = "#screen";
// However busy the machine is, the page answers input and paints within this time.
constexpr double maxBusyMs = 16.0;
// A machine that runs without sleeping looks at the host's clock at every this many service
// points only: reading it is the dearest thing a service point does here.
constexpr int servicesPerClockRead = 32;
// Input ends the page's sleep at once (PageInput tells the script it came), and the
// machine's events and the sound's batches are events of their own: this only bounds a
// sleep that nothing would end.
constexpr pc::TimeNs maxSleepNs = 250 * pc::nsPerMs;

// The title sequence's graphics mode, in which the visitor waits about 75 s for the scene.
constexpr uint8_t titlesMode = 0x12;

// A line for the visitor while the title sequence runs at its own pace.
const char* hintFor(const pc::Machine& machine) {
    if (machine.vga().mode() == titlesMode && machine.runMode() == pc::RunMode::normal) {
        return "Fast-forward skips the titles' fades and pauses";
    }
    return "";
}

// What the end screen says: that the demo ended, and how when not as it should.
std::string endText(int status) {
    if (status == 0) {
        return "The demo has ended.";
    }
    return "The demo ended with exit status " + std::to_string(status) +
           " (the browser's console says why).";
}

const char* modeName(pc::RunMode mode) {
    switch (mode) {
        case pc::RunMode::paused:
            return "paused";
        case pc::RunMode::fastForward:
            return "fastForward";
        case pc::RunMode::normal:
            break;
    }
    return "normal";
}

const char* waitName(pc::InputWait wait) {
    switch (wait) {
        case pc::InputWait::key:
            return "key";
        case pc::InputWait::line:
            return "line";
        case pc::InputWait::yesNo:
            return "yesNo";
        case pc::InputWait::hold:
            return "hold";
        case pc::InputWait::none:
            break;
    }
    return "none";
}

// The browser's monotonic clock, the one the steady clock reads here, without its detour
// through clock_gettime and the glue for a 64-bit result.
pc::TimeNs pageHostNs() noexcept {
    return static_cast<pc::TimeNs>(page_clock_ms() * static_cast<double>(pc::nsPerMs));
}

// The canvas's keys, as the page's input takes them.
EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void* input) {
    const DomKeyEvent key{event->code,         event->key,         event->shiftKey != 0,
                          event->ctrlKey != 0, event->altKey != 0, event->metaKey != 0,
                          event->repeat != 0};
    return static_cast<PageInput*>(input)->keyDown(key) ? EM_TRUE : EM_FALSE;
}

EM_BOOL onKeyUp(int, const EmscriptenKeyboardEvent* event, void* input) {
    static_cast<PageInput*>(input)->keyUp(event->code);
    return EM_FALSE;
}

}  // namespace

WebPage::WebPage(PageInput& input, ShownText& shownText, std::vector<When> flightEnds)
    : pacer_(&pageHostNs, &WebPage::sleepInBrowser, maxSleepNs),
      input_(input),
      shownText_(shownText),
      flightEnds_(std::move(flightEnds)) {
    emscripten_set_keydown_callback(canvasTarget, &input_, EM_TRUE, &onKeyDown);
    emscripten_set_keyup_callback(canvasTarget, &input_, EM_TRUE, &onKeyUp);
    // The page presents at the display's refresh whatever picture the machine latched last,
    // and the first service point after a retrace latches that retrace's picture (nothing
    // writes video memory between the two), so the machine need not wake at the retrace.
    pacer_.wakesAtRetraces = false;
    pacer_.slept = [this] { tookTurn(); };
}

WebPage::~WebPage() {
    emscripten_set_keydown_callback(canvasTarget, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(canvasTarget, nullptr, EM_TRUE, nullptr);
}

void WebPage::sleepInBrowser(pc::TimeNs ns) {
    script::pause(static_cast<double>(ns) / static_cast<double>(pc::nsPerMs));
}

void WebPage::yieldToBrowser() {
    script::pause(0);
    tookTurn();
}

void WebPage::tookTurn() {
    // The browser's clock is read at the next look at it, not now: a sleep costs no reading.
    lastYieldMs_ = -1;
    ++browserTurns_;
}

void WebPage::takeInput(pc::Machine& machine) {
    input_.service(machine);
    showHeldPicture(machine);
}

void WebPage::showHeldPicture(pc::Machine& machine) {
    // A paused machine shows the last retrace's picture at once, not at the next present's
    // turn: what the canvas holds while paused is what the machine holds.
    if (machine.runMode() == pc::RunMode::paused &&
        machine.display().pictureNumber() != shownPicture_) {
        present(machine);
    }
}

void WebPage::service(pc::Machine& machine) {
    takeInput(machine);
    holdIfFlightEnds(machine, When::Kind::time, 0);
    askForPresent(machine);
    if (++servicesSinceClockRead_ < servicesPerClockRead) {
        return;
    }
    servicesSinceClockRead_ = 0;
    const double nowMs = page_clock_ms();
    if (lastYieldMs_ < 0) {
        lastYieldMs_ = nowMs;
    } else if (nowMs - lastYieldMs_ >= maxBusyMs) {
        yieldToBrowser();
        takeInput(machine);
    }
}

pc::TimeNs WebPage::nextEventTime(const pc::Machine&) const {
    // A replayed flight's end at a time is looked at when it comes.
    pc::TimeNs next = input_.nextEventTime();
    for (const When& end : flightEnds_) {
        if (end.kind == When::Kind::time) {
            next = std::min(next, end.timeNs());
        }
    }
    return next;
}

void WebPage::frameCopied(pc::Machine& machine, uint64_t frame) {
    holdIfFlightEnds(machine, When::Kind::frame, frame);
}

void WebPage::holdIfFlightEnds(pc::Machine& machine, When::Kind kind, uint64_t frame) {
    // Each end is looked at where its kind comes due, so the first one due is the earliest.
    const bool due = std::any_of(flightEnds_.begin(), flightEnds_.end(), [&](const When& end) {
        if (end.kind != kind) {
            return false;
        }
        return kind == When::Kind::frame ? frame >= end.value : end.reachedAt(machine.inputStamp());
    });
    if (!due) {
        return;
    }
    flightEnds_.clear();
    if (kind == When::Kind::frame) {
        // Frame N's copy is done, but the display shows it only from the next retrace on:
        // the clock passes to there, so that the hold shows frame N's picture (the one
        // --screenshot fN saves) at any speed.
        machine.latchEndScreen();
    }
    machine.setRunMode(pc::RunMode::paused);
    showHeldPicture(machine);
    machine.addHostNote(
        "the flight's keys end here: the machine is paused on its last picture "
        "(Pause goes on from here)");
}

When WebPage::pictureMoment() const {
    if (shownFrame_) {
        return When::frame(*shownFrame_);
    }
    return When::time(machine_->inputStamp());
}

void WebPage::modeSet(pc::Machine& machine) {
    shownText_.modeSet();
    present(machine);
    reportState(machine);
}

void WebPage::attach(pc::Machine& machine) {
    machine_ = &machine;
    machine.setPacer(&pacer_);
    // From now on the display keeps each retrace's picture as palette indices, which
    // present turns into the canvas's RGBA in one pass.
    machine.display().watchIndexed(machine.now());
    reportState(machine);
}

void WebPage::showEnd(pc::Machine& machine, int status, const std::function<bool()>&) {
    machine.latchEndScreen();
    present(machine);
    script::programEnded(status, endText(status));
}

void WebPage::hostNote(pc::Machine&, std::string_view note) {
    script::note(note);
}

void WebPage::inputWaitChanged(pc::Machine& machine) {
    if (machine.inputWait() != pc::InputWait::none) {
        shownText_.waitBegan();
    }
    reportState(machine);
}

void WebPage::runChanged(pc::Machine& machine) {
    reportState(machine);
}

void WebPage::reportState(pc::Machine& machine) {
    const WindowTitleState state = windowTitleState(machine);
    script::RunState told{.mode = modeName(state.runMode),
                          .framesPerSecond = state.framesPerSecond,
                          .wait = waitName(state.wait),
                          .text = runStateText(state),
                          .speed = speedText(state.framesPerSecond),
                          .hint = hintFor(machine),
                          .controlsShown = {}};
    for (const ControlInfo& info : controlTable()) {
        if (shownWhile(info.shown, state.wait)) {
            told.controlsShown.push_back(info.name);
        }
    }
    script::runState(told);
}

void WebPage::askForPresent(pc::Machine& machine) {
    // The display's picture changes only at a retrace: one ask covers every picture that
    // comes before the display's next refresh.
    if (!presentAsked_ && machine.display().pictureNumber() != shownPicture_) {
        presentAsked_ = true;
        script::wantPicture();
    }
}

void WebPage::presentAtRefresh() {
    presentAsked_ = false;
    if (machine_ != nullptr && machine_->display().pictureNumber() != shownPicture_) {
        present(*machine_);
    }
}

void WebPage::present(pc::Machine& machine) {
    pc::RetraceLatch& display = machine.display();
    display.watchIndexed(machine.now());
    const pc::IndexedImage& image = *display.indexedPicture();
    // The canvas's bytes are R, G, B, A in memory order: little-endian words.
    std::array<uint32_t, 256> colours{};
    for (std::size_t c = 0; c < colours.size(); ++c) {
        const auto& [r, g, b] = image.palette[c];
        colours[c] = 0xFF000000u | (uint32_t{b} << 16) | (uint32_t{g} << 8) | r;
    }
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    rgba_.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        rgba_[i] = colours[image.indices[i]];
    }
    // In the frame loop, the frame whose picture it is (as --screenshot and --keys count).
    const std::optional<uint64_t> frame = machine.shownFrame();
    script::present(rgba_, image.width, image.height, frame,
                    static_cast<double>(display.retraceStartNs()) / pc::nsPerMs);
    shownPicture_ = display.pictureNumber();
    shownFrame_ = frame;
}

}  // namespace host
