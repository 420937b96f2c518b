// One frame of the scene: the turning fan in the top-left corner, then the sp model's
// visible edges around (160, 300), then the ship's edges around (160, verticalOffset), all
// through drawLine and clipped only by its pixel rule (the lines are those of
// frame_lines.h). Each model's distinct edges are drawn once, between their points, by the
// index made when the model was read: the point lists must hold the projections of the
// model lists' points and their least and greatest y, as projectScene leaves them.
#pragma once

#include <cstdint>

#include "raster/frame_buffer.h"
#include "raster/frame_rows.h"

namespace scene {

// Gives the rows that the frame's lines may have drawn in.
raster::FrameRows composeFrame(uint8_t colour, raster::FrameBuffer& frame, int16_t verticalOffset);

// Its three layers, in the order composeFrame draws them; each adds the rows its lines may
// span to drawn.
void drawFan(raster::FrameBuffer& frame, raster::FrameRows& drawn);
void drawSpModel(raster::FrameBuffer& frame, raster::FrameRows& drawn);
void drawShip(uint8_t colour, raster::FrameBuffer& frame, int16_t verticalOffset,
              raster::FrameRows& drawn);

}  // namespace scene
