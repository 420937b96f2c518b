// The driver's part of the program's global state; all of it lives for the whole run.
#pragma once

#include <cstdint>

#include "platform/services.h"
#include "raster/frame_buffer.h"
#include "raster/frame_rows.h"

namespace driver {

// The frame composed off screen, from the heap; null until start-up allocates it.
extern raster::FrameBuffer* frameBuffer;
extern platform::FarPtr frameBufferBlock;
// The rows in which the frame buffer may hold anything but colour 0, and video memory may
// differ from the frame buffer: those of the last frame drawn, all of them before the first.
extern raster::FrameRows drawnRows;
// The row at which the ship is drawn, kept within 30..70.
extern int16_t verticalOffset;
extern uint8_t lastScanCode;
// Whether the DSP answered its reset at start-up.
extern bool dspAnswered;

}  // namespace driver
