#include <cstring>

#include "config/settings.h"
#include "driver/palette.h"
#include "driver/program.h"
#include "driver/program_exit.h"
#include "driver/program_state.h"
#include "platform/services.h"
#include "platform/timing.h"

namespace driver {

namespace {

constexpr uint8_t scanF8 = 0x42;

void setInitialState() {
    frameBuffer = nullptr;
    verticalOffset = 60;
    lastScanCode = 0;
    dspAnswered = false;
    config::settings = {};
}

// F8 as the first key waiting after the pause holds the program until Enter.
void offerHold() {
    if (pollScanCode() == scanF8) {
        platform::consoleWriteLine();
        platform::consoleWriteLine("Program Stopped! Press Enter To Continue.");
        platform::consoleReadLine();
    }
}

}  // namespace

void startUp() {
    setInitialState();
    platform::setBreakHandler(&exitProgram);
    platform::consoleClear();
    frameBufferBlock = platform::heapAllocate(raster::frameBytes);
    frameBuffer = reinterpret_cast<raster::FrameBuffer*>(platform::memoryAt(frameBufferBlock));
    config::readSetup();
    platform::scaledWait(900);
    offerHold();
    if (!setMode13h()) {
        platform::consoleWriteLine("Init Graph Error!");
        exitProgram();
    }
    loadPalette();
}

void runProgram() {
    startUp();
    frameLoop();
}

}  // namespace driver
