/*
 * Puts the display's picture on the window at a pace kept by the host clock. A present compares
 * picture numbers first and the clock second, then records the number shown and the time, from
 * which the next due moment is reckoned; force skips both tests.
 */
#include "platform/host/sdl/window_screen.h"

namespace host {

WindowScreen::WindowScreen(std::unique_ptr<Presenter> presenter,
                           HostClock::duration refreshInterval, Scaling scaling)
    : presenter_(std::move(presenter)),
      refreshInterval_(refreshInterval),
      vsync_(presenter_->vsync()),
      scaling_(scaling) {}

bool WindowScreen::due(HostClock::time_point now) const {
    const auto sinceLast = now - lastPresent_;
    if (!vsync_) {
        return sinceLast >= refreshInterval_;
    }
    // With 16 ms refreshes and the 4 ms lead, 30 ms since the last present is due (30 % 16 = 14,
    // at least 12), while 33 ms is not (the remainder is 1).
    return sinceLast >= refreshInterval_ - presentLead &&
           sinceLast % refreshInterval_ >= refreshInterval_ - presentLead;
}

pc::TimeNs WindowScreen::nextPresentNs(pc::Machine& machine) const {
    if (machine.display().pictureNumber() == shownPicture_) {
        return pc::never;
    }
    HostClock::time_point at = lastPresent_ + refreshInterval_;
    if (vsync_) {
        // At 33 ms with 16 ms refreshes, 2 whole ones have passed, so the lead opens at 3 * 16 - 4
        // = 44 ms.
        const auto refreshes = (HostClock::now() - lastPresent_) / refreshInterval_;
        at = lastPresent_ + (refreshes + 1) * refreshInterval_ - presentLead;
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

void WindowScreen::present(pc::Machine& machine, bool force) {
    pc::RetraceLatch& display = machine.display();
    display.watch(machine.now());
    if (display.pictureNumber() == shownPicture_ && !redrawNeeded_ && !force) {
        return;
    }
    // When it is not due, shownPicture_ and redrawNeeded_ stay as they are, so a later call still
    // presents.
    if (!force && !due(HostClock::now())) {
        return;
    }
    presenter_->present(*display.picture(), scaling_, redrawNeeded_);
    shownPicture_ = display.pictureNumber();
    redrawNeeded_ = false;
    // With vsync the present returned at a blank: the rhythm of the next ones.
    lastPresent_ = HostClock::now();
}

}  // namespace host
