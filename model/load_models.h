// Start-up's reading of the two models from the model directory.
#pragma once

#include "platform/services.h"

namespace model {

// The ship from modelDirectory + "ship.asc" (204 faces, 104 vertices), then the sp model
// from modelDirectory + "sp.asc" (224 faces, 114 vertices). modelDirectory ends with its
// own separator.
void loadModels(const platform::ShortString& modelDirectory);

}  // namespace model
