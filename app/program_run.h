// The program run on the current machine: from its power-on, and on after each seek that put
// the machine back (platform/pc/moments.h), at the program's start or at the frame loop's
// top, as the machine says. Gives the program's exit status; any other exception passes.
#pragma once

#include "platform/pc/machine.h"

namespace app {

int runProgramOn(pc::Machine& machine);

}  // namespace app
