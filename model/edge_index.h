// What a model list repeats, found once when the list is filled: which entries hold the
// same point, and which edges join the same two points in either direction. The
// projection turns each point once and copies it to the entries that repeat it; the frame
// draws each edge once, since a line sets the same pixels whichever end it starts from.
// Entry 0, the reference point, stays outside: it is projected on its own.
#pragma once

#include <cstdint>
#include <cstring>

#include "model/model_edges.h"

namespace model {

// An edge that joins the same two points as an earlier one.
struct EdgeRepeat {
    int16_t edge = 0;
    int16_t original = 0;   // the first edge joining them
    bool reversed = false;  // from the original's second point to its first
};

template <int EdgeCapacity>
struct EdgeListIndex {
    static constexpr int entryCount = 2 * EdgeCapacity + 1;
    // The distinct points, numbered in the order of the entries (from 1) where each first
    // appears, by that first entry; and the point of every entry from 1 on.
    int16_t pointCount = 0;
    int16_t pointEntries[entryCount - 1] = {};
    int16_t entryPoints[entryCount] = {};  // entry 0 has none
    // Edges (from 1) whose points no earlier edge joins, in increasing order, then the
    // others with their originals. Every edge is in one of the two.
    int16_t edgeCount = 0;
    int16_t edges[EdgeCapacity] = {};
    int16_t repeatCount = 0;
    EdgeRepeat repeats[EdgeCapacity] = {};
};

using ShipEdgeIndex = EdgeListIndex<shipEdgeCapacity>;
using SpEdgeIndex = EdgeListIndex<spEdgeCapacity>;

// The indexes of the two lists; until a list is indexed, that of a list whose entries are
// all the same point, as they are at the start.
extern ShipEdgeIndex shipEdgeIndex;
extern SpEdgeIndex spEdgeIndex;

// The index of a list whose entries from 1 on all hold one point.
template <int EdgeCapacity>
constexpr EdgeListIndex<EdgeCapacity> uniformListIndex() {
    EdgeListIndex<EdgeCapacity> index;
    index.pointCount = 1;
    index.pointEntries[0] = 1;
    index.edgeCount = 1;
    index.edges[0] = 1;
    for (int edge = 2; edge <= EdgeCapacity; ++edge) {
        index.repeats[index.repeatCount++] = {.edge = static_cast<int16_t>(edge), .original = 1};
    }
    return index;
}

// Points are the same when their bits are: then they project to the same screen point
// whatever the rotation (0.0 and -0.0, which may not, count as two points).
inline bool samePoint(const ModelPoint& a, const ModelPoint& b) {
    return std::memcmp(&a, &b, sizeof(ModelPoint)) == 0;
}

// Indexes the list as it now stands; whoever fills a list calls it afterwards.
template <int EdgeCapacity>
void indexEdgeList(const ModelEdgeList<EdgeCapacity>& list, EdgeListIndex<EdgeCapacity>& index) {
    constexpr int entryCount = ModelEdgeList<EdgeCapacity>::entryCount;
    index = EdgeListIndex<EdgeCapacity>{};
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
        const int16_t from = index.entryPoints[2 * edge - 1];
        const int16_t to = index.entryPoints[2 * edge];
        int found = 0;
        bool reversed = false;
        for (int n = 0; n < index.edgeCount && found == 0; ++n) {
            const int original = index.edges[n];
            const int16_t originalFrom = index.entryPoints[2 * original - 1];
            const int16_t originalTo = index.entryPoints[2 * original];
            if (from == originalFrom && to == originalTo) {
                found = original;
            } else if (from == originalTo && to == originalFrom) {
                found = original;
                reversed = true;
            }
        }
        if (found == 0) {
            index.edges[index.edgeCount++] = static_cast<int16_t>(edge);
        } else {
            index.repeats[index.repeatCount++] = {.edge = static_cast<int16_t>(edge),
                                                  .original = static_cast<int16_t>(found),
                                                  .reversed = reversed};
        }
    }
}

}  // namespace model
