// The machine's clock: real (monotonic host time) or virtual (moves only when the
// program waits, so a run is deterministic and as fast as the host allows).
#pragma once

#include <chrono>

#include "platform/pc/machine_time.h"

namespace pc {

class Clock {
  public:
    enum class Kind { real, virtualTime };

    explicit Clock(Kind kind);

    Kind kind() const { return kind_; }
    bool isVirtual() const { return kind_ == Kind::virtualTime; }
    TimeNs now() const;
    // Virtual: jumps to t if t lies ahead. Real: sleeps until t (at most maxSleep at once,
    // so the caller can keep servicing).
    void passUntil(TimeNs t, TimeNs maxSleepNs);
    // The cost of a small operation (a port access): advances a virtual clock only.
    void spend(TimeNs ns) {
        if (isVirtual()) {
            virtualNow_ += ns;
        }
    }
    // Host seconds since the clock started, for statistics.
    double hostSeconds() const;

  private:
    Kind kind_;
    TimeNs virtualNow_ = 0;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace pc
