// The driver's look at the keyboard without waiting: the frame loop's steering, and the F8
// hold at the start.
#pragma once

#include <cstdint>

namespace driver {

// The scan code of the next waiting keystroke, taken from the buffer; 0 when none waits.
uint8_t pollScanCode();

}  // namespace driver
