// The program's entry: start-up, then the frame loop; it ends only through exitProgram.
#pragma once

namespace driver {

[[noreturn]] void runProgram();

// The parts of the run, in order.
void startUp();
[[noreturn]] void frameLoop();
// One pass of the frame loop.
void runFrame();

}  // namespace driver
