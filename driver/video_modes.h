// The driver's two video mode sets: the text screen, where every message and prompt is
// written, and mode 13h, the frame loop's.
#pragma once

namespace driver {

void setTextMode();
bool inTextMode();
// False when the BIOS refused the mode.
bool setMode13h();

}  // namespace driver
