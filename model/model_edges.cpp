/*
 * Storage for both models' edge lists and the indexes built from them.
 */
#include "model/model_edges.h"

#include "model/edge_index.h"

namespace model {

ShipEdgeList shipEdges;
SpEdgeList spEdges;

ShipEdgeIndex shipEdgeIndex;
SpEdgeIndex spEdgeIndex;
uint32_t edgeListsIndexed = 0;

}  // namespace model
