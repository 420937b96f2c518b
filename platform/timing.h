// The program's two waits: the scaled delay and the VGA vertical retrace.
#pragma once

#include <cstdint>

namespace platform {

// Waits count delay units of 4000 div delayDivisor microseconds (1 ms by default).
void scaledWait(uint16_t count);
// Reads port 3DAh until bit 3 (vertical retrace) is set; returns at once inside one.
void waitRetrace();

}  // namespace platform
