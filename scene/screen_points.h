// The models' endpoints as screen points, rewritten every frame, relative to the model's
// screen origin: the reference point (entry 0 of the model list) and the distinct points of
// the entries from 1 on, numbered as the list's index numbers them (model/edge_index.h). So
// entry i of a list stands for the projection of entry i of the matching model list without
// each entry being written: the frame draws the edges from the points.
#pragma once

#include <cstdint>

#include "model/edge_index.h"
#include "model/model_edges.h"

namespace scene {

struct ScreenPoint {
    int16_t x = 0;      // grows to the right
    int16_t y = 0;      // grows downward
    int16_t depth = 0;  // the third rotated coordinate

    bool operator==(const ScreenPoint&) const = default;
};

template <int EntryCount>
struct ScreenPointList {
    static constexpr int entryCount = EntryCount;
    ScreenPoint reference;
    // Room for as many distinct points as there are entries from 1 on.
    ScreenPoint points[EntryCount - 1];
    // The least and the greatest y of the points: the rows their lines lie between.
    int16_t topY = 0;
    int16_t bottomY = 0;
};

using ShipPointList = ScreenPointList<model::ShipEdgeList::entryCount>;
using SpPointList = ScreenPointList<model::SpEdgeList::entryCount>;

extern ShipPointList shipPoints;
extern SpPointList spPoints;

// The screen point of entry i: the projection of entry i of the model list.
inline ScreenPoint entryPoint(const ShipPointList& list, int entry) {
    return entry == 0 ? list.reference : list.points[model::shipEdgeIndex.entryPoints[entry]];
}
inline ScreenPoint entryPoint(const SpPointList& list, int entry) {
    return entry == 0 ? list.reference : list.points[model::spEdgeIndex.entryPoints[entry]];
}

}  // namespace scene
