// Lines drawn by walking from both ends toward the middle, two pixels per step, each pixel
// clipped on its own. The result does not depend on the order of the two ends.
#pragma once

#include <algorithm>
#include <cstdint>

#include "raster/frame_buffer.h"

namespace raster {

// False when no pixel of the line between the two points can be drawn: its box lies wholly
// off the drawable area.
inline bool lineCanShow(int x1, int y1, int x2, int y2) {
    return std::min(y1, y2) <= frameHeight - 1 && std::max(y1, y2) >= 1 && std::max(x1, x2) >= 1 &&
           std::min(x1, x2) <= frameWidth - 1;
}

// The sides of the drawable area that a point lies beyond, one bit each (below, above, left,
// right): lineCanShow holds for two points exactly when they share none.
inline unsigned sidesOffFrame(int x, int y) {
    return (y > frameHeight - 1 ? 1U : 0U) | (y < 1 ? 2U : 0U) | (x < 1 ? 4U : 0U) |
           (x > frameWidth - 1 ? 8U : 0U);
}

void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, FrameBuffer& frame);

// A line sets at most one pixel in each column or row along its major axis.
inline constexpr int maxLinePixels = frameWidth - 1;

// drawLine, also writing the frame offsets of the pixels it sets, each once, in the order it
// sets them, from list on, at most maxLinePixels of them; gives the end of those written.
uint16_t* drawAndListLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour,
                          FrameBuffer& frame, uint16_t* list);

}  // namespace raster
