#include "scene/compose_frame.h"

#include "raster/line.h"
#include "scene/fan_geometry.h"
#include "scene/scene_state.h"
#include "scene/screen_points.h"

namespace scene {

namespace {

constexpr int16_t fanCentre = 40;
constexpr int fanFirstColour = 16;
// Bounds of the fan's offsets: |dx| <= 30, |dy| <= 30 / 1.15.
constexpr int fanReachX = 30;
constexpr int fanReachY = 26;

constexpr int16_t modelOriginX = 160;
constexpr int16_t spOriginY = 300;
constexpr uint8_t spColour = 2;

// Offsets wrap at 16 bits, as the coordinates do.
int16_t shifted(int16_t coordinate, int16_t offset) {
    return static_cast<int16_t>(coordinate + offset);
}

}  // namespace

// Neighbouring lines often share their end, and so all their pixels: a line drawn again
// later in the fan is covered by that later line wherever it would show, so only the last
// line to each end is drawn.
void drawFan(raster::FrameBuffer& frame) {
    FanEnd ends[fanLineCount];
    fanEnds(frameCounter, ends);
    bool later[2 * fanReachX + 1][2 * fanReachY + 1] = {};
    bool drawn[fanLineCount];
    for (int i = fanLineCount - 1; i >= 0; --i) {
        bool& seen = later[ends[i].dx + fanReachX][ends[i].dy + fanReachY];
        drawn[i] = !seen;
        seen = true;
    }
    for (int i = 0; i < fanLineCount; ++i) {
        if (drawn[i]) {
            raster::drawLine(fanCentre, fanCentre, shifted(ends[i].dx, fanCentre),
                             shifted(ends[i].dy, fanCentre),
                             static_cast<uint8_t>(i / 2 + fanFirstColour), frame);
        }
    }
}

// Edges whose two ends both lie behind (negative depth) are skipped.
void drawSpModel(raster::FrameBuffer& frame) {
    for (int e = 1; e <= model::spEdgeCapacity; ++e) {
        const ScreenPoint& p = spPoints.entries[2 * e - 1];
        const ScreenPoint& q = spPoints.entries[2 * e];
        if (p.depth >= 0 || q.depth >= 0) {
            raster::drawLine(shifted(p.x, modelOriginX), shifted(p.y, spOriginY),
                             shifted(q.x, modelOriginX), shifted(q.y, spOriginY), spColour, frame);
        }
    }
}

void drawShip(uint8_t colour, raster::FrameBuffer& frame, int16_t verticalOffset) {
    for (int e = 1; e <= model::shipEdgeCapacity; ++e) {
        const ScreenPoint& p = shipPoints.entries[2 * e - 1];
        const ScreenPoint& q = shipPoints.entries[2 * e];
        raster::drawLine(shifted(p.x, modelOriginX), shifted(p.y, verticalOffset),
                         shifted(q.x, modelOriginX), shifted(q.y, verticalOffset), colour, frame);
    }
}

void composeFrame(uint8_t colour, raster::FrameBuffer& frame, int16_t verticalOffset) {
    drawFan(frame);
    drawSpModel(frame);
    drawShip(colour, frame, verticalOffset);
}

}  // namespace scene
