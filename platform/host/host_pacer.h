// Keeps a live run's machine time to the host's (pc::Pacer), for the window and the page.
// Machine time t is due at host time hostAnchor + (t - machineAnchor). A wait's step sleeps
// until its end is due; once the host has fallen behind (a slow host, a sleep that woke
// late, the page's turn to the browser) the steps go at once, so the machine catches up
// without skipping any of its own time. Farther behind than farBehindNs, it says so once
// (a host note) and lets the lag stand: the anchor moves, as an emulator drops speed. The
// emulator's pause and fast-forward (outside the waits for input, which it does not hurry)
// drop the anchor, so that the run goes on from where it stands, and so does a moment
// reached elsewhere in the run (a jump, a rewind: reanchor). A step also ends where the
// frontend wants to look: the next retrace when the VGA has a new picture for it (unless
// the frontend takes its pictures at service points of their own), the host time the
// frontend names (its next present), and after maxSleepNs at most (its input).
#pragma once

#include <functional>

#include "platform/pc/machine.h"

namespace host {

class HostPacer : public pc::Pacer {
  public:
    // The host's monotonic clock in nanoseconds, and its sleep (a thread's, or the page's
    // turn to the browser).
    using HostNow = pc::TimeNs (*)() noexcept;
    using HostSleep = void (*)(pc::TimeNs ns);
    static constexpr pc::TimeNs farBehindNs = 500 * pc::nsPerMs;

    HostPacer(HostNow now, HostSleep sleep, pc::TimeNs maxSleepNs);

    pc::TimeNs pace(pc::Machine& machine, pc::TimeNs now, pc::TimeNs target,
                    bool forInput) override;
    void whilePaused(pc::Machine& machine) override;
    pc::TimeNs hostNowNs() const override { return hostNow_(); }
    // While a rewind shows the past: until the frontend's next present, or a little while,
    // so that each picture is shown as it comes due.
    void whileShowing(pc::Machine& machine) override;
    static constexpr pc::TimeNs showingLookNs = 2 * pc::nsPerMs;

    // The machine's time went elsewhere (a jump, a rewind): the run goes on from there.
    void reanchor() { anchored_ = false; }

    // The host time by which the frontend wants the next service point, or never.
    std::function<pc::TimeNs()> hostWake;
    // Called after each sleep, once the host has had its turn.
    std::function<void()> slept;
    // Whether a step ends at the next retrace that brings a new picture, so that the
    // frontend has it at the retrace's own host time.
    bool wakesAtRetraces = true;

  private:
    void sleepFor(pc::TimeNs ns);
    void anchor(pc::TimeNs machineNs, pc::TimeNs hostNs);
    pc::TimeNs machineDueAt(pc::TimeNs hostNs) const {
        return machineAnchorNs_ + hostNs - hostAnchorNs_;
    }
    pc::TimeNs hostDueAt(pc::TimeNs machineNs) const {
        return hostAnchorNs_ + machineNs - machineAnchorNs_;
    }

    HostNow hostNow_;
    HostSleep hostSleep_;
    pc::TimeNs maxSleepNs_;
    bool anchored_ = false;
    pc::TimeNs machineAnchorNs_ = 0;
    pc::TimeNs hostAnchorNs_ = 0;
    bool saidBehind_ = false;
};

}  // namespace host
