// The machine's clock: real (monotonic host time) or virtual (moves only when the
// program waits, so a run is deterministic and as fast as the host allows). A real clock
// can be stopped (the emulator's pause: machine time stands still) and made fast
// (fast-forward: it jumps over the waits it is asked to pass instead of sleeping).
#pragma once

#include "platform/pc/machine_time.h"

namespace pc {

class Clock {
  public:
    enum class Kind { real, virtualTime };

    explicit Clock(Kind kind);

    Kind kind() const { return kind_; }
    bool isVirtual() const { return kind_ == Kind::virtualTime; }
    TimeNs now() const noexcept;
    // Virtual, or real and fast: jumps to t if t lies ahead. Real: sleeps until t (at most
    // maxSleep at once, so the caller can keep servicing).
    void passUntil(TimeNs t, TimeNs maxSleepNs);
    // Lets host time pass, up to maxSleep, toward t however fast the clock is: a wait for
    // input gains nothing from running ahead. Virtual: as passUntil.
    void idleUntil(TimeNs t, TimeNs maxSleepNs);

    // Real clock only; no effect on a virtual one.
    void stop();
    void resume();
    bool stopped() const { return stopped_; }
    void setFast(bool fast);
    bool fast() const { return fast_; }

    // The cost of a small operation (a port access): advances a virtual clock only.
    void spend(TimeNs ns) {
        if (isVirtual()) {
            virtualNow_ += ns;
        }
    }
    // Host seconds since the clock started, for statistics.
    double hostSeconds() const;
    // How the host sleeps, for a real clock's waits and for the host's pause: a thread
    // sleep unless the host must get control back while the machine waits (a web page's
    // event loop).
    using HostSleep = void (*)(TimeNs ns);
    void setHostSleep(HostSleep sleep) { hostSleep_ = sleep; }
    // Lets ns of host time pass through the host's sleep; machine time is not moved.
    void sleepHost(TimeNs ns);
    // Where host time comes from: the steady clock unless the host has a cheaper way to the
    // same monotonic time (a web page's own clock). Nanoseconds from any fixed point; the
    // clock goes on from where it stands.
    using HostTime = TimeNs (*)() noexcept;
    void setHostTime(HostTime time);

    // One host reading for a stretch of work that takes no machine time of its own (a
    // service point's look at the devices and frontends): from holdReading to
    // releaseReading a real clock reads the host once, at the hold, and again only after a
    // host sleep or a resume. Not a scope guard on purpose: a destructor there would make
    // every call in the stretch one that an exception may unwind, a detour through the
    // page's script for each; a hold that an exception leaves behind is only coarse, and
    // the next hold's reading and release end it.
    void holdReading() noexcept;
    void releaseReading() noexcept { readingHeld_ = false; }

  private:
    // Host time since the clock started: the held reading while a hold lasts.
    TimeNs hostNs() const noexcept;
    // The host's time source, read now.
    TimeNs readHostNs() const noexcept;

    Kind kind_;
    TimeNs virtualNow_ = 0;
    // Real clock: machine time = host time since start + offset; while stopped, frozen.
    TimeNs offsetNs_ = 0;
    TimeNs frozenNs_ = 0;
    bool stopped_ = false;
    bool fast_ = false;
    HostSleep hostSleep_ = nullptr;
    HostTime hostTime_ = nullptr;
    TimeNs hostStartNs_;  // the host time source's reading at the clock's start
    bool readingHeld_ = false;
    TimeNs heldHostNs_ = 0;
};

}  // namespace pc
