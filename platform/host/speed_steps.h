// The machine speeds that Ctrl+F11 and Ctrl+F12 step through: 35, 70, 140, 280 frames per
// second and no limit (0).
#pragma once

namespace host {

// The next step above (faster) or below framesPerSecond; a speed between steps goes to
// the nearest step in that direction, and the ends stay where they are.
double steppedSpeed(double framesPerSecond, bool faster);

}  // namespace host
