// The driver's small operations that every part of the program uses to talk to the user
// on the text console and to leave the program.
#pragma once

#include <cstdint>
#include <string_view>

namespace driver {

// Writes message, then "Continue y/n ?"; returns only after a reply of exactly "Y" or "y",
// otherwise ends the program through exitProgram.
void askContinue(std::string_view message);
// Text mode, an empty line, the message, then exitProgram.
[[noreturn]] void fatalExit(std::string_view message);
// The one way out: stops running playback, releases the frame buffer, text mode, status 0.
[[noreturn]] void exitProgram();
void setTextMode();
bool setMode13h();
// The scan code of the next waiting keystroke, taken from the buffer; 0 when none waits.
uint8_t pollScanCode();

}  // namespace driver
