// The machine's clock: machine time, which moves only by the machine's own rules (the cost
// of a port access or a drawing operation, a wait that ends at its deadline), never by the
// host's. A run is therefore a function of its inputs and their stamps, the same in every
// frontend. A live frontend keeps this clock to the host's pace from outside (pacer.h); the
// clock itself reads no host time.
#pragma once

#include <algorithm>

#include "platform/pc/machine_time.h"
#include "platform/pc/state_bytes.h"

namespace pc {

class Clock {
  public:
    TimeNs now() const noexcept { return nowNs_; }
    // The cost of an operation the program does (a port access, drawing).
    void spend(TimeNs ns) noexcept { nowNs_ += ns; }
    // Time passes to t, if t lies ahead (a wait's end, the next event).
    void advanceTo(TimeNs t) noexcept { nowNs_ = std::max(nowNs_, t); }

    void saveState(StateWriter& out) const { out.put(nowNs_); }
    void restoreState(StateReader& in) { in.get(nowNs_); }

  private:
    TimeNs nowNs_ = 0;
};

}  // namespace pc
