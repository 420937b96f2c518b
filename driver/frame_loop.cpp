#include "driver/flight_controls.h"
#include "driver/key_poll.h"
#include "driver/program.h"
#include "driver/program_state.h"
#include "platform/services.h"
#include "scene/compose_frame.h"
#include "scene/projection.h"
#include "scene/scene_state.h"
#include "scene/ship_pixels.h"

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

// The rows of the set, as runs of the frame's bytes.
int rowRuns(const raster::FrameRows& rows, platform::ByteRun (&runs)[raster::frameHeight]) {
    int count = 0;
    raster::forEachRowRun(rows, [&](int first, int rowCount) {
        runs[count++] = {static_cast<uint16_t>(raster::frameWidth * first),
                         static_cast<uint16_t>(raster::frameWidth * rowCount)};
    });
    return count;
}

}  // namespace

// In effect the whole frame is cleared and copied: outside the rows the last frame drew in,
// the frame buffer holds colour 0 already, and outside those and this frame's rows video
// memory holds colour 0 too, so only those rows are cleared and copied.
void runFrame() {
    raster::clearRows(*frameBuffer, drawnRows);
    lastScanCode = pollScanCode();
    applyFlightKey(lastScanCode);
    const raster::FrameRows cleared = drawnRows;
    drawnRows = drawFrame(*frameBuffer);
    platform::ByteRun changed[raster::frameHeight];
    const int changedCount = rowRuns(raster::unite(cleared, drawnRows), changed);
    platform::copyChangesToVideoMemory(frameBuffer->pixels, raster::frameBytes, changed,
                                       changedCount);
}

raster::FrameRows drawFrame(raster::FrameBuffer& frame) {
    scene::projectScene();
    moveShipVertically();
    // A 32-bit count wraps, as the original's did, after 2^31 frames.
    scene::frameCounter = static_cast<int32_t>(static_cast<uint32_t>(scene::frameCounter) + 1u);
    return scene::composeFrame(shipColour, frame, verticalOffset);
}

void frameLoop() {
    // Entered again where a keyframe was put back: what the frames carried over of the ship
    // (its projection, its pixels), which no keyframe holds, is made anew.
    scene::forgetShipProjection();
    scene::forgetShipPixels();
    // Nothing paces the loop: the machine's speed does.
    for (;;) {
        // Where the machine may keep a keyframe, or go on after putting one back.
        platform::keyframePoint();
        runFrame();
    }
}

}  // namespace driver
