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
        const int16_t x1 = shifted(p.x, modelOriginX), y1 = shifted(p.y, spOriginY);
        const int16_t x2 = shifted(q.x, modelOriginX), y2 = shifted(q.y, spOriginY);
        // Most of the globe lies below the frame: those lines are not even started.
        if (raster::lineCanShow(x1, y1, x2, y2)) {
            raster::drawLine(x1, y1, x2, y2, spColour, frame);
        }
    }
}

void drawShipEdge(const ScreenPoint& p, const ScreenPoint& q, uint8_t colour,
                  raster::FrameBuffer& frame, int16_t verticalOffset) {
    raster::drawLine(shifted(p.x, modelOriginX), shifted(p.y, verticalOffset),
                     shifted(q.x, modelOriginX), shifted(q.y, verticalOffset), colour, frame);
}

}  // namespace

// Neighbouring lines often share their end, and then all their pixels: a line whose end the
// next line shares is covered by that line, or by the one that covers it in turn, so only
// the last line to each end in a row of them is drawn.
void drawFan(raster::FrameBuffer& frame) {
    FanEnd ends[fanLineCount];
    fanEnds(frameCounter, ends);
    // The lines to draw, gathered without a branch, as the lengths of the rows follow no
    // pattern.
    int16_t drawn[fanLineCount];
    int drawnCount = 0;
    for (int i = 0; i + 1 < fanLineCount; ++i) {
        drawn[drawnCount] = static_cast<int16_t>(i);
        drawnCount += ends[i] == ends[i + 1] ? 0 : 1;
    }
    drawn[drawnCount++] = fanLineCount - 1;
    for (int n = 0; n < drawnCount; ++n) {
        const int i = drawn[n];
        raster::drawLine(fanCentre, fanCentre, shifted(ends[i].dx, fanCentre),
                         shifted(ends[i].dy, fanCentre),
                         static_cast<uint8_t>(i / 2 + fanFirstColour), frame);
    }
}

// Each model's distinct edges, by its index, between their points (the edges that repeat
// one of them would set the same pixels again).
void drawSpModel(raster::FrameBuffer& frame) {
    const model::SpEdgeIndex& index = model::spEdgeIndex;
    for (int n = 0; n < index.edgeCount; ++n) {
        const model::IndexedEdge& edge = index.edges[n];
        drawSpEdge(spPoints.points[edge.from], spPoints.points[edge.to], frame);
    }
}

void drawShip(uint8_t colour, raster::FrameBuffer& frame, int16_t verticalOffset) {
    const model::ShipEdgeIndex& index = model::shipEdgeIndex;
    for (int n = 0; n < index.edgeCount; ++n) {
        const model::IndexedEdge& edge = index.edges[n];
        drawShipEdge(shipPoints.points[edge.from], shipPoints.points[edge.to], colour, frame,
                     verticalOffset);
    }
}

void composeFrame(uint8_t colour, raster::FrameBuffer& frame, int16_t verticalOffset) {
    drawFan(frame);
    drawSpModel(frame);
    drawShip(colour, frame, verticalOffset);
}

}  // namespace scene
