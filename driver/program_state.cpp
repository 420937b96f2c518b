/*
 * Defines the driver's shared globals; exitProgram tests frameBuffer and then frees the block at
 * frameBufferBlock.
 */
#include "driver/program_state.h"

namespace driver {

raster::FrameBuffer* frameBuffer = nullptr;
platform::FarPtr frameBufferBlock{};
raster::FrameRows drawnRows = raster::allRows();
int16_t verticalOffset = 60;
uint8_t lastScanCode = 0;
bool dspAnswered = false;

}  // namespace driver
