#include <cstring>

#include "driver/flight_controls.h"
#include "driver/program.h"
#include "driver/program_exit.h"
#include "driver/program_state.h"
#include "platform/services.h"
#include "scene/compose_frame.h"
#include "scene/projection.h"
#include "scene/scene_state.h"

namespace driver {

namespace {

constexpr uint8_t shipColour = 14;
constexpr int16_t lowestOffset = 30;
constexpr int16_t highestOffset = 70;

// The ship sinks toward row 30 while its heading points up the screen, else rises to 70.
void moveShipVertically() {
    if (scene::shipPoints.reference.y < 0) {
        --verticalOffset;
        if (verticalOffset < lowestOffset) {
            verticalOffset = lowestOffset;
        }
    } else {
        ++verticalOffset;
        if (verticalOffset > highestOffset) {
            verticalOffset = highestOffset;
        }
    }
}

}  // namespace

void runFrame() {
    std::memset(frameBuffer->pixels, 0, raster::frameBytes);
    lastScanCode = pollScanCode();
    applyFlightKey(lastScanCode);
    drawFrame(*frameBuffer);
    platform::copyToVideoMemory(frameBuffer->pixels, raster::frameBytes);
}

void drawFrame(raster::FrameBuffer& frame) {
    scene::projectScene();
    moveShipVertically();
    // A 32-bit count wraps, as the original's did, after 2^31 frames.
    scene::frameCounter = static_cast<int32_t>(static_cast<uint32_t>(scene::frameCounter) + 1u);
    scene::composeFrame(shipColour, frame, verticalOffset);
}

void frameLoop() {
    // Nothing paces the loop: the machine's speed does.
    for (;;) {
        runFrame();
    }
}

}  // namespace driver
