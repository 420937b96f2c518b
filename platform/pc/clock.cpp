#include "platform/pc/clock.h"

#include <algorithm>
#include <thread>

namespace pc {

Clock::Clock(Kind kind) : kind_(kind), start_(std::chrono::steady_clock::now()) {}

TimeNs Clock::hostNs() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                start_)
        .count();
}

TimeNs Clock::now() const {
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
}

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
    frozenNs_ = now();
    stopped_ = true;
}

void Clock::resume() {
    if (!stopped_) {
        return;
    }
    offsetNs_ = frozenNs_ - hostNs();
    stopped_ = false;
}

void Clock::setFast(bool fast) {
    fast_ = fast && !isVirtual();
}

double Clock::hostSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

}  // namespace pc
