#include "platform/host/web/web_page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "platform/host/web/dom_keys.h"

namespace host {

namespace {

constexpr const char* canvasTarget = "#screen";
// The browser paints at most once per display refresh; presenting more often is wasted.
constexpr double presentIntervalMs = 1000.0 / 60.0 - 2.0;
// However busy the machine is, the page answers input and paints within this time.
constexpr double maxBusyMs = 12.0;

double lastYieldMs = 0;
// Key words typed into the canvas since the machine last took them.
std::vector<uint16_t> typedKeys;

// The pause itself lives in the page's script: a timer for a real sleep, a message
// round trip (which, unlike a zero timer, the browser does not stretch) for a bare yield.
EM_ASYNC_JS(void, page_pause, (double delayMs), { await Module.page.pause(delayMs); });

EM_JS(void, page_present, (const uint8_t* rgba, int width, int height),
      { Module.page.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); });

void yieldToBrowser(double delayMs) {
    page_pause(delayMs);
    lastYieldMs = emscripten_get_now();
}

// Num Lock is not among a key event's modifiers; a keypad digit or decimal key that types
// its character (not an arrow or Delete) tells.
bool numLockFrom(const EmscriptenKeyboardEvent& event) {
    const char c = event.key[0];
    return std::strncmp(event.code, "Numpad", 6) == 0 && event.key[1] == '\0' &&
           ((c >= '0' && c <= '9') || c == '.' || c == ',');
}

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
    const auto key = pcKeyFromDomCode(event->code);
    if (!key) {
        return EM_FALSE;
    }
    const pc::KeyModifiers modifiers{event->shiftKey != 0, event->ctrlKey != 0, event->altKey != 0,
                                     numLockFrom(*event)};
    if (auto word = pc::biosKeyWord(*key, modifiers)) {
        typedKeys.push_back(*word);
    }
    return keptFromBrowser(*key, event->ctrlKey != 0, event->altKey != 0, event->metaKey != 0)
               ? EM_TRUE
               : EM_FALSE;
}

}  // namespace

WebPage::WebPage() {
    emscripten_set_keydown_callback(canvasTarget, nullptr, EM_TRUE, &onKeyDown);
    lastYieldMs = emscripten_get_now();
}

WebPage::~WebPage() {
    emscripten_set_keydown_callback(canvasTarget, nullptr, EM_TRUE, nullptr);
}

void WebPage::sleepInBrowser(pc::TimeNs ns) {
    yieldToBrowser(static_cast<double>(ns) / static_cast<double>(pc::nsPerMs));
}

void WebPage::takeKeys(pc::Machine& machine) {
    for (const uint16_t word : typedKeys) {
        machine.keyboard().push(word);
    }
    typedKeys.clear();
}

void WebPage::service(pc::Machine& machine) {
    takeKeys(machine);
    presentIfDue(machine);
    if (emscripten_get_now() - lastYieldMs >= maxBusyMs) {
        yieldToBrowser(0);
        takeKeys(machine);
    }
}

void WebPage::frameCopied(pc::Machine& machine, uint64_t) {
    presentIfDue(machine);
}

void WebPage::modeSet(pc::Machine& machine) {
    present(machine);
}

void WebPage::presentIfDue(pc::Machine& machine) {
    if (machine.vga().changeCount() == shownChange_) {
        return;
    }
    if (emscripten_get_now() - lastPresentMs_ < presentIntervalMs) {
        return;
    }
    present(machine);
}

void WebPage::present(pc::Machine& machine) {
    const pc::Vga& vga = machine.vga();
    vga.renderDisplay(image_);
    const std::size_t pixels = static_cast<std::size_t>(image_.width) * image_.height;
    rgba_.resize(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        rgba_[i * 4] = image_.rgb[i * 3];
        rgba_[i * 4 + 1] = image_.rgb[i * 3 + 1];
        rgba_[i * 4 + 2] = image_.rgb[i * 3 + 2];
        rgba_[i * 4 + 3] = 255;
    }
    page_present(rgba_.data(), image_.width, image_.height);
    shownChange_ = vga.changeCount();
    lastPresentMs_ = emscripten_get_now();
}

}  // namespace host
