#include "platform/pc/clock.h"

#include <algorithm>
#include <thread>

namespace pc {

Clock::Clock(Kind kind) : kind_(kind), start_(std::chrono::steady_clock::now()) {}

TimeNs Clock::now() const {
    if (isVirtual()) {
        return virtualNow_;
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                start_)
        .count();
}

void Clock::passUntil(TimeNs t, TimeNs maxSleepNs) {
    if (isVirtual()) {
        virtualNow_ = std::max(virtualNow_, t);
        return;
    }
    const TimeNs ahead = t - now();
    if (ahead > 0) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(ahead, maxSleepNs)));
    }
}

double Clock::hostSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

}  // namespace pc
