#include "model/model_edges.h"

namespace model {

ShipEdgeList shipEdges;
SpEdgeList spEdges;

}  // namespace model
