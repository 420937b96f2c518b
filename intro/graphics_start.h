// The title sequence's start of the graphics library on its own, for the launcher's early
// look at the graphics folder (driver/start_up_files.h).
#pragma once

#include "platform/services.h"

namespace intro {

// The DOS path of the graphics library's driver file (or, with font, its triplex font
// file) in the setup's graphics folder.
platform::ShortString graphicsFilePath(bool font);

// Starts the library from the setup's graphics folder and, with font, draws nothing but
// asks for the triplex font, which reads its file (without it the built-in font stands
// in); then leaves graphics mode. On a failure writes the library's message and ends the
// program.
void startGraphicsAlone(bool font);

}  // namespace intro
