// Drawing into the 640x480 surface of 4-bit colour indexes, clipped to the screen.
#pragma once

#include <cstdint>

namespace graph {

inline constexpr int screenWidth = 640;
inline constexpr int screenHeight = 480;

struct LinePixels {
    int plotted = 0;  // pixels on the screen, written
    int clipped = 0;  // pixels off the screen, left out
};

// A one-pixel line from x1, y1 to x2, y2, both ends included.
LinePixels plotLine(uint8_t* pixels, int x1, int y1, int x2, int y2, uint8_t colour);

}  // namespace graph
