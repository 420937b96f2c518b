// The driver's ways out of the program, which every part of it uses: the question whether to
// go on, a message before the end, the end itself.
#pragma once

#include <string_view>

namespace driver {

// Writes message, then "Continue y/n ?"; returns only after a reply of exactly "Y" or "y",
// otherwise ends the program through exitProgram.
void askContinue(std::string_view message);
// Text mode, an empty line, the message, then exitProgram.
[[noreturn]] void fatalExit(std::string_view message);
// The one way out: stops running playback, releases the frame buffer, text mode, status 0.
[[noreturn]] void exitProgram();

}  // namespace driver
