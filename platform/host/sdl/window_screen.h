// What the window's screen shows and when: the display's picture (the retrace latch's),
// presented only when it is new or the window needs a redraw, at most once per display
// refresh, and with vsync (where a present waits for the next vertical blank) only this
// close before the predicted blank, so that the program's thread never waits there long.
// How it is presented is the presenter's (presenter.h).
#pragma once

#include <chrono>
#include <memory>

#include "platform/host/sdl/presenter.h"
#include "platform/pc/machine.h"

namespace host {

class WindowScreen {
  public:
    using HostClock = std::chrono::steady_clock;
    static constexpr HostClock::duration presentLead = std::chrono::milliseconds(4);

    WindowScreen(std::unique_ptr<Presenter> presenter, HostClock::duration refreshInterval,
                 Scaling scaling);

    // Presents a new picture of the display, or for a redraw, when a present is due; force:
    // at once, whatever it shows (a mode set, the end's screen).
    void present(pc::Machine& machine, bool force);
    // The next present shows the whole picture anew (the window was exposed, resized, ...).
    void redraw() { redrawNeeded_ = true; }
    // When a new picture waits, the host time its present is due: a refresh after the last
    // present; with vsync, where the lead before the next blank opens. Else never.
    pc::TimeNs nextPresentNs(pc::Machine& machine) const;

  private:
    bool due(HostClock::time_point now) const;

    std::unique_ptr<Presenter> presenter_;
    HostClock::duration refreshInterval_;
    bool vsync_;
    Scaling scaling_;
    HostClock::time_point lastPresent_{};
    uint64_t shownPicture_ = ~uint64_t{0};  // the display's picture number on the screen
    bool redrawNeeded_ = true;
};

}  // namespace host
