// The lines of one frame of the scene, layer by layer in the order they are drawn: each
// calls line(x1, y1, x2, y2, colour) with the ends and colour that drawLine gets. The
// composition draws them (compose_frame.h); the benchmarks list them.
#pragma once

#include <cstdint>

#include "model/edge_index.h"
#include "raster/line.h"
#include "scene/fan_geometry.h"
#include "scene/scene_state.h"
#include "scene/screen_points.h"

namespace scene {

inline constexpr int16_t fanCentre = 40;
inline constexpr int fanFirstColour = 16;
// The fan's ends lie within this many rows of its centre: its vertical radius, truncated.
inline constexpr int fanReachRows = static_cast<int>(fanRadius / fanAspect);
inline constexpr int16_t modelOriginX = 160;
inline constexpr int16_t spOriginY = 300;
inline constexpr uint8_t spColour = 2;
// Beside the frame's sides (raster::sidesOffFrame), a point of negative depth.
inline constexpr uint8_t behind = 16;

// Offsets wrap at 16 bits, as the coordinates do.
inline int16_t shifted(int16_t coordinate, int16_t offset) {
    return static_cast<int16_t>(coordinate + offset);
}

// The fan of frameCounter. Neighbouring lines often share their end, and then all their
// pixels: a line whose end the next line shares is covered by that line, or by the one that
// covers it in turn, so only the last line to each end in a row of them is drawn.
template <typename Line>
void forEachFanLine(Line&& line) {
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
        line(fanCentre, fanCentre, shifted(ends[i].dx, fanCentre), shifted(ends[i].dy, fanCentre),
             static_cast<uint8_t>(i / 2 + fanFirstColour));
    }
}

// The sp model's distinct edges, by its index, between their points (the edges that repeat
// one of them would set the same pixels again); those whose two ends both lie behind
// (negative depth) are skipped, and so, as they set no pixel, are those off the frame: most
// of the globe lies below it.
template <typename Line>
void forEachSpLine(Line&& line) {
    const model::SpEdgeIndex& index = model::spEdgeIndex;
    // Each point's sides, once: an edge is skipped when its two ends share one.
    uint8_t sides[SpPointList::entryCount - 1];
    for (int k = 0; k < index.pointCount; ++k) {
        const ScreenPoint& p = spPoints.points[k];
        sides[k] = static_cast<uint8_t>(
            raster::sidesOffFrame(shifted(p.x, modelOriginX), shifted(p.y, spOriginY)) |
            (p.depth < 0 ? behind : 0));
    }
    for (int n = 0; n < index.edgeCount; ++n) {
        const model::IndexedEdge edge = index.edges[n];
        if ((sides[edge.from] & sides[edge.to]) == 0) {
            const ScreenPoint& p = spPoints.points[edge.from];
            const ScreenPoint& q = spPoints.points[edge.to];
            line(shifted(p.x, modelOriginX), shifted(p.y, spOriginY), shifted(q.x, modelOriginX),
                 shifted(q.y, spOriginY), spColour);
        }
    }
}

// The ship's distinct edges, likewise, around (160, verticalOffset).
template <typename Line>
void forEachShipLine(uint8_t colour, int16_t verticalOffset, Line&& line) {
    const model::ShipEdgeIndex& index = model::shipEdgeIndex;
    for (int n = 0; n < index.edgeCount; ++n) {
        const ScreenPoint& p = shipPoints.points[index.edges[n].from];
        const ScreenPoint& q = shipPoints.points[index.edges[n].to];
        line(shifted(p.x, modelOriginX), shifted(p.y, verticalOffset), shifted(q.x, modelOriginX),
             shifted(q.y, verticalOffset), colour);
    }
}

}  // namespace scene
