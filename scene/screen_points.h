// The models' endpoints as screen points, rewritten every frame: entry i is the projection
// of entry i of the matching model list, relative to the model's screen origin.
#pragma once

#include <cstdint>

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
    ScreenPoint entries[EntryCount];
};

using ShipPointList = ScreenPointList<model::ShipEdgeList::entryCount>;
using SpPointList = ScreenPointList<model::SpEdgeList::entryCount>;

extern ShipPointList shipPoints;
extern SpPointList spPoints;

}  // namespace scene
