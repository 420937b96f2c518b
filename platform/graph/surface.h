// Drawing into the 640x480 surface of 4-bit colour indexes, clipped to the screen.
#pragma once

#include <cstdint>

namespace graph {

inline constexpr int screenWidth = 640;
inline constexpr int screenHeight = 480;

// A one-pixel line from x1, y1 to x2, y2, both ends included; pixels off the screen are
// left out, and their count is the result.
int plotLine(uint8_t* pixels, int x1, int y1, int x2, int y2, uint8_t colour);

}  // namespace graph
