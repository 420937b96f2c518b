// The program's entry: start-up, then the frame loop; it ends only through exitProgram.
#pragma once

#include "raster/frame_buffer.h"
#include "raster/frame_rows.h"

namespace driver {

[[noreturn]] void runProgram();

// The parts of the run, in order. The frame loop is also where a run goes on after the
// machine put a keyframe of it back (its launcher enters it again).
void startUp();
[[noreturn]] void frameLoop();
// One pass of the frame loop.
void runFrame();
// Its picture, after the key's turn: project, move the ship (verticalOffset), count the
// frame and compose it into frame, which the caller has cleared. Gives the rows drawn in.
raster::FrameRows drawFrame(raster::FrameBuffer& frame);

}  // namespace driver
