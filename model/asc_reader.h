// Reads a model's visible edges from a 3D Studio ASCII scene file.
#pragma once

#include <cstdint>

#include "platform/services.h"

namespace model {

// The vertex table holds this many vertices.
inline constexpr int16_t maxVertexCount = 114;

// Fills shipEdges (isShip: every stored coordinate divided by 5) or spEdges (multiplied by
// 2) from entry 1 on with the edges the file flags visible, reading vertexCount vertex lines
// and faceCount face lines; entry 0 and the entries past the last edge stay as they are.
// The list's index (shipEdgeIndex or spEdgeIndex) is made anew from the whole list.
// A missing file, a number that does not convert or a malformed file ends the program.
void readAscModel(bool isShip, const platform::ShortString& path, int16_t faceCount,
                  int16_t vertexCount);

}  // namespace model
