// The distinct points and the distinct edges of a model list, found once when the list is
// filled. The projection turns each distinct point once, and the frame draws each distinct
// edge once between its two points, since a line sets the same pixels whichever end it
// starts from and all of a model's lines have one colour. Entry 0, the reference point,
// stays outside: it is projected on its own.
#pragma once

#include <cstdint>
#include <cstring>

#include "model/model_edges.h"

namespace model {

// One distinct edge by its two points: from the point of entry 2e - 1, to that of entry 2e.
struct IndexedEdge {
    int16_t from = 0;
    int16_t to = 0;
};

// As it starts, the index of a list whose entries all hold one point, as the lists do at the
// start.
template <int EdgeCapacity>
struct EdgeListIndex {
    static constexpr int entryCount = 2 * EdgeCapacity + 1;
    // The distinct points, numbered in the order of the entries (from 1) where each first
    // appears, by that first entry; and the point of every entry from 1 on.
    int16_t pointCount = 1;
    int16_t pointEntries[entryCount - 1] = {1};
    int16_t entryPoints[entryCount] = {};  // entry 0 has none
    // The edges (from 1) whose two points no earlier edge joins, in either direction, in
    // increasing order, each by its points.
    int16_t edgeCount = 1;
    IndexedEdge edges[EdgeCapacity] = {};
};

using ShipEdgeIndex = EdgeListIndex<shipEdgeCapacity>;
using SpEdgeIndex = EdgeListIndex<spEdgeCapacity>;

// The indexes of the two lists, made by whoever fills a list.
extern ShipEdgeIndex shipEdgeIndex;
extern SpEdgeIndex spEdgeIndex;

// The lists indexed so far: whatever was worked out from a list's points (the frame carries
// the ship's projection and pixels over from one frame to the next) holds only while this
// count stays the same.
extern uint32_t edgeListsIndexed;

// Points are the same when their bits are: then they project to the same screen point
// whatever the rotation (0.0 and -0.0, which may not, count as two points).
inline bool samePoint(const ModelPoint& a, const ModelPoint& b) {
    return std::memcmp(&a, &b, sizeof(ModelPoint)) == 0;
}

// Indexes the list as it now stands; whoever fills a list calls it afterwards.
template <int EdgeCapacity>
void indexEdgeList(const ModelEdgeList<EdgeCapacity>& list, EdgeListIndex<EdgeCapacity>& index) {
    constexpr int entryCount = ModelEdgeList<EdgeCapacity>::entryCount;
    ++edgeListsIndexed;
    index.pointCount = 0;
    index.edgeCount = 0;
    for (int entry = 1; entry < entryCount; ++entry) {
        int point = 0;
        while (point < index.pointCount &&
               !samePoint(list.entries[index.pointEntries[point]], list.entries[entry])) {
            ++point;
        }
        if (point == index.pointCount) {
            index.pointEntries[index.pointCount++] = static_cast<int16_t>(entry);
        }
        index.entryPoints[entry] = static_cast<int16_t>(point);
    }
    for (int edge = 1; edge <= EdgeCapacity; ++edge) {
        const IndexedEdge points{index.entryPoints[2 * edge - 1], index.entryPoints[2 * edge]};
        bool repeated = false;
        for (int n = 0; n < index.edgeCount && !repeated; ++n) {
            const IndexedEdge& earlier = index.edges[n];
            repeated = (points.from == earlier.from && points.to == earlier.to) ||
                       (points.from == earlier.to && points.to == earlier.from);
        }
        if (!repeated) {
            index.edges[index.edgeCount++] = points;
        }
    }
}

}  // namespace model
