// The frame's one key: a step of the flight state, or the end of the program for F10.
#pragma once

#include <cstdint>

namespace driver {

// Called once per frame, also with 0 when no key was waiting.
void applyFlightKey(uint8_t scanCode);

}  // namespace driver
