// A device whose state moves with machine time (the sound card, the DMA it drives).
#pragma once

#include "platform/pc/machine_time.h"

namespace pc {

class TimedDevice {
  public:
    virtual ~TimedDevice() = default;
    // Brings the device's state up to now; called at every service point.
    virtual void advanceTo(TimeNs now) = 0;
    // The next time at which the device changes something that a waiting program could
    // notice (an interrupt, say); never when it has nothing pending.
    virtual TimeNs nextEventTime() const = 0;
};

// The interrupt controllers as the machine sees them when it delivers interrupts.
class InterruptController {
  public:
    virtual ~InterruptController() = default;
    // The vector of the highest-priority unmasked request not yet in service, if any;
    // taking it acknowledges the request (INTA), so it goes in service.
    virtual bool takePendingVector(uint8_t& vector) = 0;
};

}  // namespace pc
