// The bundled models, read by the program's own reader, and the scene at its start values.
#pragma once

namespace bench_support {

// Fills model::shipEdges and model::spEdges from the bundled drive's model folder (entry 0
// of the ship is the heading probe) and puts the scene at its start values.
void loadBundledModels();

}  // namespace bench_support
