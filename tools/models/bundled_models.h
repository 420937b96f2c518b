// The two models the demo ships with, and the 3D Studio ASCII text they are written as.
#pragma once

#include <string>
#include <string_view>

#include "tools/models/mesh.h"

namespace modelgen {

// A jet seen from its chase camera: nose along +x, wings along y, fin toward +z.
MeshBuilder::Result buildShip();
// A globe of 14 segments and 8 rings between two poles on the x axis.
MeshBuilder::Result buildGlobe();

// The file text, with CR LF line ends.
std::string asciiSceneText(const MeshBuilder::Result& mesh, std::string_view objectName);
std::string shipFileText();
std::string spFileText();

}  // namespace modelgen
