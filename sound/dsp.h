// Single bytes to and from the Sound Blaster's DSP, and its reset and detection.
#pragma once

#include <cstdint>

namespace sound {

// Resets the DSP and gives whether it answered with AAh. After the reset pulse it waits,
// bounded, for the answer to be flagged: a card's DSP needs tens of microseconds, and
// there may be no card at all.
bool detectDsp();
// Sends one byte; the DSP takes every byte, so the busy flag is read but not waited on.
void writeDsp(uint8_t value);
// The DSP's data byte. Reading the status first acknowledges the card's interrupt; it
// never waits for data.
uint8_t readDsp();

}  // namespace sound
