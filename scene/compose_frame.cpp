#include "scene/compose_frame.h"

#include <cmath>

#include "raster/line.h"
#include "scene/scene_state.h"
#include "scene/screen_points.h"

namespace scene {

namespace {

constexpr int16_t fanCentre = 40;
constexpr int fanLineCount = 257;
constexpr double fanFramesPerRadian = 15.0;
constexpr double fanLinesPerRadian = 150.0;
constexpr double fanRadius = 30.0;
constexpr double fanAspect = 1.15;  // the vertical radius is 30 / 1.15
constexpr int fanFirstColour = 16;

constexpr int16_t modelOriginX = 160;
constexpr int16_t spOriginY = 300;
constexpr uint8_t spColour = 2;

// Offsets wrap at 16 bits, as the coordinates do.
int16_t shifted(int16_t coordinate, int16_t offset) {
    return static_cast<int16_t>(coordinate + offset);
}

void drawFan(raster::FrameBuffer& frame) {
    const double startRadians = static_cast<double>(frameCounter) / fanFramesPerRadian;
    for (int i = 0; i < fanLineCount; ++i) {
        const double radians = startRadians + static_cast<double>(i) / fanLinesPerRadian;
        const auto dx = static_cast<int16_t>(std::cos(radians) * fanRadius);
        const auto dy = static_cast<int16_t>((std::sin(radians) * fanRadius) / fanAspect);
        raster::drawLine(fanCentre, fanCentre, shifted(dx, fanCentre), shifted(dy, fanCentre),
                         static_cast<uint8_t>(i / 2 + fanFirstColour), frame);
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

}  // namespace

void composeFrame(uint8_t colour, raster::FrameBuffer& frame, int16_t verticalOffset) {
    drawFan(frame);
    drawSpModel(frame);
    drawShip(colour, frame, verticalOffset);
}

}  // namespace scene
