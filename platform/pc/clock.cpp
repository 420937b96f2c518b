/*
 * Keeps the machine's time, either as a virtual counter that waiting moves at once or as host time
 * plus an offset. The offset takes up what makes the two differ: fast jumps add to it, and resume
 * sets it anew so that a stop leaves no gap. A held reading keeps now() from moving between two
 * looks at the host.
 */
#include "platform/pc/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace pc {

namespace {

TimeNs steadyNs() noexcept {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Clock::Clock(Kind kind) : kind_(kind), hostStartNs_(steadyNs()) {}

TimeNs Clock::readHostNs() const noexcept {
    return (hostTime_ != nullptr ? hostTime_() : steadyNs()) - hostStartNs_;
}

TimeNs Clock::hostNs() const noexcept {
    return readingHeld_ ? heldHostNs_ : readHostNs();
}

void Clock::holdReading() noexcept {
    heldHostNs_ = readHostNs();
    readingHeld_ = true;
}

void Clock::setHostTime(HostTime time) {
    // The same host time from the new source on.
    const TimeNs elapsed = readHostNs();
    hostTime_ = time;
    // With 500 ns elapsed and a new source at 20, the start becomes -480, and the next reading is
    // 500 again.
    hostStartNs_ = (time != nullptr ? time() : steadyNs()) - elapsed;
    heldHostNs_ = elapsed;
}

TimeNs Clock::now() const noexcept {
    if (isVirtual()) {
        return virtualNow_;
    }
    if (stopped_) {
        return frozenNs_;
    }
    return hostNs() + offsetNs_;
}

void Clock::passUntil(TimeNs t, TimeNs maxSleepNs) {
    if (isVirtual()) {
        virtualNow_ = std::max(virtualNow_, t);
        return;
    }
    const TimeNs ahead = t - now();
    if (ahead <= 0) {
        return;
    }
    // While stopped, now() ignores the offset, so a jump would get nowhere and a waiting caller
    // would spin; it sleeps instead.
    if (fast_ && !stopped_) {
        offsetNs_ += ahead;
        return;
    }
    sleepHost(std::min(ahead, maxSleepNs));
}

void Clock::sleepHost(TimeNs ns) {
    if (hostSleep_ != nullptr) {
        hostSleep_(ns);
    } else {
        std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
    }
    // Otherwise a held reading would hide the sleep, and a caller waiting for t would see no
    // progress.
    if (readingHeld_) {
        heldHostNs_ = readHostNs();
    }
}

// Unlike passUntil, sleeps in real time even when fast.
void Clock::idleUntil(TimeNs t, TimeNs maxSleepNs) {
    if (isVirtual()) {
        passUntil(t, maxSleepNs);
        return;
    }
    const TimeNs ahead = t - now();
    if (ahead > 0) {
        sleepHost(std::min(ahead, maxSleepNs));
    }
}

void Clock::stop() {
    if (isVirtual() || stopped_) {
        return;
    }
    // Read before stopped_ is set, after which now() gives frozenNs_ itself.
    frozenNs_ = now();
    stopped_ = true;
}

void Clock::resume() {
    if (!stopped_) {
        return;
    }
    if (readingHeld_) {
        heldHostNs_ = readHostNs();  // the time stood still until now, not until the hold
    }
    // Frozen at 300 with the host at 1000, the offset becomes -700 and now() goes on from 300.
    offsetNs_ = frozenNs_ - hostNs();
    stopped_ = false;
}

void Clock::setFast(bool fast) {
    fast_ = fast && !isVirtual();
}

double Clock::hostSeconds() const {
    return static_cast<double>(hostNs()) / static_cast<double>(nsPerSecond);
}

}  // namespace pc
