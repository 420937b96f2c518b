// The models' visible edges: entry 0 is the model's reference point, edge e (from 1)
// runs from entry 2e - 1 to entry 2e. The lists keep no count; their users always walk
// the whole capacity, through the index made when a list is filled (edge_index.h).
#pragma once

namespace model {

struct ModelPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

template <int EdgeCapacity>
struct ModelEdgeList {
    static constexpr int edgeCapacity = EdgeCapacity;
    static constexpr int entryCount = 2 * EdgeCapacity + 1;
    ModelPoint entries[entryCount];
};

inline constexpr int shipEdgeCapacity = 391;
inline constexpr int spEdgeCapacity = 481;
using ShipEdgeList = ModelEdgeList<shipEdgeCapacity>;
using SpEdgeList = ModelEdgeList<spEdgeCapacity>;

extern ShipEdgeList shipEdges;
extern SpEdgeList spEdges;

}  // namespace model
