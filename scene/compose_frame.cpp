#include "scene/compose_frame.h"

#include "model/edge_index.h"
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

// Edges whose two ends both lie behind (negative depth) are skipped.
void drawSpEdge(const ScreenPoint& p, const ScreenPoint& q, raster::FrameBuffer& frame) {
    if (p.depth >= 0 || q.depth >= 0) {
        raster::drawLine(shifted(p.x, modelOriginX), shifted(p.y, spOriginY),
                         shifted(q.x, modelOriginX), shifted(q.y, spOriginY), spColour, frame);
    }
}

void drawShipEdge(const ScreenPoint& p, const ScreenPoint& q, uint8_t colour,
                  raster::FrameBuffer& frame, int16_t verticalOffset) {
    raster::drawLine(shifted(p.x, modelOriginX), shifted(p.y, verticalOffset),
                     shifted(q.x, modelOriginX), shifted(q.y, verticalOffset), colour, frame);
}

}  // namespace

// Neighbouring lines often share their end, and so all their pixels: a line drawn again
// later in the fan is covered by that later line wherever it would show, so only the last
// line to each end is drawn.
void drawFan(raster::FrameBuffer& frame) {
    FanEnd ends[fanLineCount];
    fanEnds(frameCounter, ends);
    bool later[2 * fanReachX + 1][2 * fanReachY + 1] = {};
    // The lines to draw, from the last one down; counted without a branch, as whether a
    // line is drawn follows no pattern.
    int16_t drawn[fanLineCount];
    int drawnCount = 0;
    for (int i = fanLineCount - 1; i >= 0; --i) {
        bool& seen = later[ends[i].dx + fanReachX][ends[i].dy + fanReachY];
        drawn[drawnCount] = static_cast<int16_t>(i);
        drawnCount += seen ? 0 : 1;
        seen = true;
    }
    for (int n = drawnCount - 1; n >= 0; --n) {
        const int i = drawn[n];
        raster::drawLine(fanCentre, fanCentre, shifted(ends[i].dx, fanCentre),
                         shifted(ends[i].dy, fanCentre),
                         static_cast<uint8_t>(i / 2 + fanFirstColour), frame);
    }
}

// Each model's distinct edges, by its index (the point lists are the projections of the
// model lists, so the edges that repeat one of them would set the same pixels again).
void drawSpModel(raster::FrameBuffer& frame) {
    const model::SpEdgeIndex& index = model::spEdgeIndex;
    for (int n = 0; n < index.edgeCount; ++n) {
        const int e = index.edges[n];
        drawSpEdge(spPoints.entries[2 * e - 1], spPoints.entries[2 * e], frame);
    }
}

void drawShip(uint8_t colour, raster::FrameBuffer& frame, int16_t verticalOffset) {
    const model::ShipEdgeIndex& index = model::shipEdgeIndex;
    for (int n = 0; n < index.edgeCount; ++n) {
        const int e = index.edges[n];
        drawShipEdge(shipPoints.entries[2 * e - 1], shipPoints.entries[2 * e], colour, frame,
                     verticalOffset);
    }
}

void composeFrame(uint8_t colour, raster::FrameBuffer& frame, int16_t verticalOffset) {
    drawFan(frame);
    drawSpModel(frame);
    drawShip(colour, frame, verticalOffset);
}

}  // namespace scene
