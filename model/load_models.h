// Start-up's reading of the two models from the model directory.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/services.h"

namespace model {

// A model file of the model directory and the counts of lines it must hold.
struct ModelFile {
    bool isShip;
    std::string_view name;
    int16_t faceCount;
    int16_t vertexCount;
};

// The ship (204 faces, 104 vertices), then the sp model (224 faces, 114 vertices).
inline constexpr ModelFile modelFiles[2] = {{true, "ship.asc", 204, 104},
                                            {false, "sp.asc", 224, 114}};

// Reads one of them from modelDirectory, which ends with its own separator.
void readModelFile(const platform::ShortString& modelDirectory, const ModelFile& file);
// Both, in order.
void loadModels(const platform::ShortString& modelDirectory);

}  // namespace model
