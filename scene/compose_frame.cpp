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

namespace {

// Each layer draws its model's distinct edges, then those of the repeated edges whose ends
// differ from their original's: in a frame of the program none does, since the point lists
// are projected from the model lists that were indexed. All of a layer's lines have one
// colour and a line sets the same pixels from either end, so the layer's pixels are those
// of every edge drawn in turn.

bool samePoint(const ScreenPoint& a, const ScreenPoint& b) {
    return ((a.x ^ b.x) | (a.y ^ b.y) | (a.depth ^ b.depth)) == 0;
}

// Without a branch on the direction: in the program every repeat matches, so the one test
// on the result is always decided the same way.
bool repeatsItsOriginal(const ScreenPoint* entries, const model::EdgeRepeat& repeat) {
    const int reversed = repeat.reversed ? 1 : 0;
    const ScreenPoint& from = entries[2 * repeat.original - 1 + reversed];
    const ScreenPoint& to = entries[2 * repeat.original - reversed];
    return samePoint(entries[2 * repeat.edge - 1], from) & samePoint(entries[2 * repeat.edge], to);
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

void drawSpModel(raster::FrameBuffer& frame) {
    const model::SpEdgeIndex& index = model::spEdgeIndex;
    const ScreenPoint* const entries = spPoints.entries;
    for (int n = 0; n < index.edgeCount; ++n) {
        const int e = index.edges[n];
        drawSpEdge(entries[2 * e - 1], entries[2 * e], frame);
    }
    for (int n = 0; n < index.repeatCount; ++n) {
        const model::EdgeRepeat& repeat = index.repeats[n];
        if (!repeatsItsOriginal(entries, repeat)) {
            drawSpEdge(entries[2 * repeat.edge - 1], entries[2 * repeat.edge], frame);
        }
    }
}

void drawShip(uint8_t colour, raster::FrameBuffer& frame, int16_t verticalOffset) {
    const model::ShipEdgeIndex& index = model::shipEdgeIndex;
    const ScreenPoint* const entries = shipPoints.entries;
    for (int n = 0; n < index.edgeCount; ++n) {
        const int e = index.edges[n];
        drawShipEdge(entries[2 * e - 1], entries[2 * e], colour, frame, verticalOffset);
    }
    for (int n = 0; n < index.repeatCount; ++n) {
        const model::EdgeRepeat& repeat = index.repeats[n];
        if (!repeatsItsOriginal(entries, repeat)) {
            drawShipEdge(entries[2 * repeat.edge - 1], entries[2 * repeat.edge], colour, frame,
                         verticalOffset);
        }
    }
}

void composeFrame(uint8_t colour, raster::FrameBuffer& frame, int16_t verticalOffset) {
    drawFan(frame);
    drawSpModel(frame);
    drawShip(colour, frame, verticalOffset);
}

}  // namespace scene
