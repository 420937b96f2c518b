#include "platform/host/web/web_page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "platform/host/apply_host_action.h"
#include "platform/host/web/dom_keys.h"
#include "platform/host/web/page_clock.h"
#include "platform/host/window_title.h"

namespace host {

namespace {

constexpr const char* canvasTarget = "#screen";
// The browser paints at most once per display refresh; presenting more often is wasted.
constexpr double presentIntervalMs = 1000.0 / 60.0 - 2.0;
// However busy the machine is, the page answers input and paints within this time.
constexpr double maxBusyMs = 16.0;
// The host's clock is read at every this many service points only (and at each new
// picture): reading it is the dearest thing a service point does here.
constexpr int servicesPerClockRead = 8;
// The longest the machine sleeps in a wait before the page looks at its input again.
constexpr pc::TimeNs maxSleepNs = 16 * pc::nsPerMs;

double lastYieldMs = 0;
std::vector<When> nextFlightEnds;
WebPage* runningPage = nullptr;
// The host actions used since the machine last took them (the keys typed into the canvas go
// into the page's ordered input, web_controls.h).
std::vector<ActionInput> usedActions;
ActionKeys actionKeys(KeysIn::page);

// The pause itself lives in the page's script: a timer for a real sleep, a message
// round trip (which, unlike a zero timer, the browser does not stretch) for a bare yield.
EM_ASYNC_JS(void, page_pause, (double delayMs), { await Module.page.pause(delayMs); });

// The picture's bytes stay in the module's memory: the page's image data is a view of them.
EM_JS(void, page_present,
      (const uint32_t* rgba, int width, int height, double frame, double machineMs), {
          Module.page.present(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width,
                              height, frame, machineMs);
      });

EM_JS(void, page_program_ended, (int status, const char* text),
      { Module.page.programEnded(status, UTF8ToString(text)); });
EM_JS(void, page_note, (const char* note), { Module.page.note(UTF8ToString(note)); });
EM_JS(void, page_say, (const char* text), { Module.page.say(UTF8ToString(text)); });
EM_JS(void, page_run_state,
      (const char* mode, double framesPerSecond, const char* wait, const char* text,
       const char* speed, const char* hint),
      {
          Module.page.runState({
              mode : UTF8ToString(mode),
              framesPerSecond : framesPerSecond,
              wait : UTF8ToString(wait),
              text : UTF8ToString(text),
              speed : UTF8ToString(speed),
              hint : UTF8ToString(hint)
          });
      });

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

void yieldToBrowser(double delayMs) {
    page_pause(delayMs);
    lastYieldMs = page_clock_ms();
}

// Num Lock is not among a key event's modifiers; a keypad digit or decimal key that types
// its character (not an arrow or Delete) tells.
bool numLockFrom(const EmscriptenKeyboardEvent& event) {
    const char c = event.key[0];
    return std::strncmp(event.code, "Numpad", 6) == 0 && event.key[1] == '\0' &&
           ((c >= '0' && c <= '9') || c == '.' || c == ',');
}

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
    if (auto action = actionKeys.press(event->code, event->ctrlKey != 0, event->altKey != 0)) {
        if (event->repeat == 0) {
            usedActions.push_back({*action, true});
        }
        return EM_TRUE;
    }
    if (std::strcmp(event->code, "Pause") == 0) {
        // The PC's Pause key (Ctrl+Pause is Break, not a pause).
        if (event->repeat == 0 && event->ctrlKey == 0) {
            WebControls::typeKey(pc::KeyStroke::pauseKey());
        }
        return EM_TRUE;
    }
    const auto key = pcKeyFromDomCode(event->code);
    if (!key) {
        return EM_FALSE;
    }
    const pc::KeyModifiers modifiers{event->shiftKey != 0, event->ctrlKey != 0, event->altKey != 0,
                                     numLockFrom(*event)};
    // The browser's own repeats are not typed: the PC's typematic repeats the key.
    if (auto word = pc::biosKeyWord(*key, modifiers); word && event->repeat == 0) {
        WebControls::pressKey(*key, pc::KeyStroke::word(*word));
    }
    return keptFromBrowser(*key, event->ctrlKey != 0, event->altKey != 0, event->metaKey != 0)
               ? EM_TRUE
               : EM_FALSE;
}

EM_BOOL onKeyUp(int, const EmscriptenKeyboardEvent* event, void*) {
    if (const auto action = actionKeys.release(event->code)) {
        usedActions.push_back({*action, false});
    } else if (const auto key = pcKeyFromDomCode(event->code)) {
        WebControls::releaseKey(*key);
    }
    return EM_FALSE;
}

}  // namespace

WebPage::WebPage()
    : pacer_(&pageHostNs, &WebPage::sleepInBrowser, maxSleepNs),
      shownText_([](const std::string& line) { page_say(line.c_str()); }) {
    emscripten_set_keydown_callback(canvasTarget, nullptr, EM_TRUE, &onKeyDown);
    emscripten_set_keyup_callback(canvasTarget, nullptr, EM_TRUE, &onKeyUp);
    lastYieldMs = page_clock_ms();
}

WebPage::~WebPage() {
    emscripten_set_keydown_callback(canvasTarget, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(canvasTarget, nullptr, EM_TRUE, nullptr);
    if (runningPage == this) {
        runningPage = nullptr;
    }
}

void WebPage::sleepInBrowser(pc::TimeNs ns) {
    yieldToBrowser(static_cast<double>(ns) / static_cast<double>(pc::nsPerMs));
    // The machine slept for what the page wanted to do (a present, its input): the next
    // service point looks at the page's clock.
    if (runningPage != nullptr) {
        runningPage->servicesSinceClockRead_ = servicesPerClockRead;
    }
}

void WebPage::queueAction(ActionInput action) {
    usedActions.push_back(action);
}

void WebPage::takeInput(pc::Machine& machine) {
    controls_.service(machine);
    // An action may pause the machine, which holds in its next service point: taken first.
    const std::vector<ActionInput> actions = std::move(usedActions);
    usedActions.clear();
    for (const ActionInput action : actions) {
        applyHostAction(machine, action);
    }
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
    if (++servicesSinceClockRead_ < servicesPerClockRead) {
        return;
    }
    servicesSinceClockRead_ = 0;
    presentIfDue(machine);
    holdIfFlightEnds(machine, When::Kind::time, 0);
    if (page_clock_ms() - lastYieldMs >= maxBusyMs) {
        yieldToBrowser(0);
        takeInput(machine);
    }
}

pc::TimeNs WebPage::nextEventTime(const pc::Machine& machine) const {
    return controls_.nextEventTime(machine);
}

void WebPage::frameCopied(pc::Machine& machine, uint64_t frame) {
    presentIfDue(machine);
    holdIfFlightEnds(machine, When::Kind::frame, frame);
}

void WebPage::holdAtFlightEnd(std::vector<When> ends) {
    nextFlightEnds = std::move(ends);
}

WebPage* WebPage::current() {
    return runningPage;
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

std::string WebPage::flightSoFar() const {
    std::ifstream in(flightFile, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    When end = When::time(machine_->inputStamp());
    if (shownFrame_) {
        end = When::frame(*shownFrame_);
    }
    return text + keyScriptEnd(end) + "  # the page's picture when the flight was saved\n";
}

void WebPage::modeSet(pc::Machine& machine) {
    shownText_.modeSet();
    present(machine);
    reportState(machine);
}

void WebPage::attach(pc::Machine& machine) {
    machine_ = &machine;
    runningPage = this;
    flightEnds_ = nextFlightEnds;
    pacer_.hostWake = [this, &machine] { return presentWakeNs(machine); };
    machine.setPacer(&pacer_);
    // From now on the display keeps each retrace's picture as palette indices, which
    // present turns into the canvas's RGBA in one pass.
    machine.display().watchIndexed(machine.now());
    reportState(machine);
}

void WebPage::showEnd(pc::Machine& machine, int status, const std::function<bool()>&) {
    runningPage = nullptr;
    machine.latchEndScreen();
    present(machine);
    page_program_ended(status, endText(status).c_str());
}

void WebPage::hostNote(pc::Machine&, std::string_view note) {
    showNote(note);
}

void WebPage::showNote(std::string_view note) {
    page_note(std::string(note).c_str());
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
    page_run_state(modeName(state.runMode), state.framesPerSecond, waitName(state.wait),
                   runStateText(state).c_str(), speedText(state.framesPerSecond).c_str(),
                   hintFor(machine));
}

pc::TimeNs WebPage::presentWakeNs(pc::Machine& machine) const {
    if (machine.display().pictureNumber() == shownPicture_) {
        return pc::never;
    }
    return static_cast<pc::TimeNs>((lastPresentMs_ + presentIntervalMs) *
                                   static_cast<double>(pc::nsPerMs));
}

void WebPage::presentIfDue(pc::Machine& machine) {
    // The display's picture changes only at a retrace: between them this costs no clock read.
    if (machine.display().pictureNumber() == shownPicture_) {
        return;
    }
    if (page_clock_ms() - lastPresentMs_ < presentIntervalMs) {
        return;
    }
    present(machine);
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
    const std::optional<uint64_t> shown = machine.shownFrame();
    const double frame = shown ? static_cast<double>(*shown) : -1.0;
    page_present(rgba_.data(), image.width, image.height, frame,
                 static_cast<double>(display.retraceStartNs()) / pc::nsPerMs);
    shownPicture_ = display.pictureNumber();
    shownFrame_ = shown;
    lastPresentMs_ = page_clock_ms();
}

}  // namespace host
