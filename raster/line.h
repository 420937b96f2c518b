// Lines drawn by walking from both ends toward the middle, two pixels per step, each pixel
// clipped on its own. The result does not depend on the order of the two ends.
#pragma once

#include <cstdint>

#include "raster/frame_buffer.h"

namespace raster {

void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, FrameBuffer& frame);

}  // namespace raster
