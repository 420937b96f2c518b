// Lines drawn by walking from both ends toward the middle, two pixels per step, each pixel
// clipped on its own. The result does not depend on the order of the two ends.
#pragma once

#include <cstdint>

#include "raster/frame_buffer.h"

namespace raster {

// The working record of one line, changed in place by the walk. The coordinates stay
// between the two ends the caller passed; the differences and the decision term are
// wider than 16 bits, so any two 16-bit points make a valid line.
struct LineWork {
    int16_t x1 = 0;
    int16_t y1 = 0;
    int16_t x2 = 0;
    int16_t y2 = 0;
    uint8_t colour = 0;
    FrameBuffer& frame;
    int32_t dx = 0;  // abs(x2 - x1)
    int32_t dy = 0;  // abs(y2 - y1)
    int32_t twoDx = 0;
    int32_t twoDy = 0;
    int32_t step = 0;  // +1 or -1: where the first end moves along the major axis
    int32_t error = 0;
};

void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, FrameBuffer& frame);
// The walk along y, for dx <= dy.
void drawSteepLine(LineWork& work);
// The walk along x, for dx > dy.
void drawShallowLine(LineWork& work);

}  // namespace raster
