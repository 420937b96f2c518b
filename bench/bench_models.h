// Model lists of the sizes the demo reads, for timing: a globe of 481 edges as large as the
// bundled sp model, whose top shows under the ship, and a ship-sized cluster of 391 edges.
#pragma once

namespace bench_support {

// Fills model::shipEdges and model::spEdges (entry 0 of the ship is the heading probe) and
// puts the scene at its start values.
void fillBenchModels();

}  // namespace bench_support
