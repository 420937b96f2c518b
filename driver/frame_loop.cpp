#include <cstring>

#include "driver/program.h"
#include "driver/program_exit.h"
#include "driver/program_state.h"
#include "platform/services.h"

namespace driver {

namespace {
constexpr uint8_t scanF10 = 0x44;
}

void frameLoop() {
    for (;;) {
        std::memset(frameBuffer->pixels, 0, raster::frameBytes);
        lastScanCode = pollScanCode();
        if (lastScanCode == scanF10) {
            setTextMode();
            exitProgram();
        }
        ++verticalOffset;
        if (verticalOffset > 70) {
            verticalOffset = 70;
        }
        platform::copyToVideoMemory(frameBuffer->pixels, raster::frameBytes);
    }
}

}  // namespace driver
