#include "model/model_edges.h"

#include "model/edge_index.h"

namespace model {

ShipEdgeList shipEdges;
SpEdgeList spEdges;

constinit ShipEdgeIndex shipEdgeIndex = uniformListIndex<shipEdgeCapacity>();
constinit SpEdgeIndex spEdgeIndex = uniformListIndex<spEdgeCapacity>();

}  // namespace model
