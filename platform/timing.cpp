#include "platform/timing.h"

#include "config/settings.h"
#include "platform/services.h"

namespace platform {

namespace {
constexpr uint16_t inputStatusPort = 0x3DA;
constexpr uint8_t verticalRetraceBit = 0x08;
}  // namespace

void scaledWait(uint16_t count) {
    // A divisor of 0 has no unit to give: it waits nothing, as divisors above 4000 do.
    const uint16_t divisor = config::settings.delayDivisor;
    const uint16_t unitUs = divisor == 0 ? uint16_t{0} : static_cast<uint16_t>(4000 / divisor);
    const uint32_t intervalUs = uint32_t{count} * unitUs;
    biosWait(intervalUs);
}

void waitRetrace() {
    while ((inPort(inputStatusPort) & verticalRetraceBit) == 0) {
    }
}

}  // namespace platform
