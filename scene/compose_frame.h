// One frame of the scene: the turning fan in the top-left corner, then the sp model's
// visible edges around (160, 300), then the ship's edges around (160, verticalOffset), all
// through drawLine and clipped only by its pixel rule. Each model's distinct edges are
// drawn once, between their points, by the index made when the model was read: the point
// lists must hold the projections of the model lists' points, as projectScene leaves them.
#pragma once

#include <cstdint>

#include "raster/frame_buffer.h"

namespace scene {

void composeFrame(uint8_t colour, raster::FrameBuffer& frame, int16_t verticalOffset);

// Its three layers, in the order composeFrame draws them.
void drawFan(raster::FrameBuffer& frame);
void drawSpModel(raster::FrameBuffer& frame);
void drawShip(uint8_t colour, raster::FrameBuffer& frame, int16_t verticalOffset);

}  // namespace scene
