// The title sequence shown once at start-up: credits, motto, the animated logo and
// "Presents", in 640x480 with 16 colours, with palette fades between the screens.
#pragma once

#include <cstdint>

namespace intro {

// Runs the whole sequence. When the graphics mode cannot be started it says why and asks
// whether to go on; it then returns with nothing drawn.
void titleSequence();

// Fade the palette entries 1..15 down to black, or up from black to their levels, waiting
// step delay units after each of the 63 loads.
void fadeOut(uint16_t step);
void fadeIn(uint16_t step);

// Waits for a key and takes it whole (both halves of an extended key).
void waitForKey();

}  // namespace intro
