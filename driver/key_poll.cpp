/*
 * Turns a BIOS key word into its scan code: 0x4800 becomes 0x48.
 */
#include "driver/key_poll.h"

#include "platform/services.h"

namespace driver {

uint8_t pollScanCode() {
    if (!platform::biosKeyWaiting()) {
        return 0;
    }
    return static_cast<uint8_t>(platform::biosReadKey() >> 8);
}

}  // namespace driver
