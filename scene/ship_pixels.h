// The ship's lines, drawn as forEachShipLine lists them, with their pixels carried over from
// one frame to the next: the ship's points change only when it is steered, so most frames
// store the same pixels as the frame before, or the same moved by whole rows as the ship
// sinks or rises. Those are listed as they are drawn (drawAndListLine), then stored
// from the list while the points and the model's index stay the same and the list holds at
// the ship's row; any other change draws the lines again. The colour may change freely: the
// list holds where the pixels are, not what they hold.
#pragma once

#include <cstdint>

#include "raster/frame_buffer.h"

namespace scene {

void drawShipLines(uint8_t colour, raster::FrameBuffer& frame, int16_t verticalOffset);

// The next frame draws the ship's lines anew (the scene starts again).
void forgetShipPixels();

}  // namespace scene
