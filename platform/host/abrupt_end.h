// The last resort for a run that cannot end through the program's exit: an error that
// nothing caught (std::terminate), or a library that ends the process itself (an old Xlib
// on the display's loss). The run registers what finishes its outputs; the abrupt end runs
// it once, from wherever the end came, and then the process ends as it was going to.
// What cannot be helped: SIGKILL and a power loss end the process before any code of its
// own runs (the outputs then hold what was written so far, see the README).
#pragma once

#include <functional>

namespace host {

// What finishes the run's outputs (nothing: no run to finish). Also makes std::terminate
// finish them before it aborts.
void setAbruptEnd(std::function<void(const char* why)> finish);
// Says what ended the run on stderr ("the display's loss") and finishes the outputs
// (once; a second abrupt end, one from inside the finish among them, does nothing).
void abruptEnd(const char* why);

}  // namespace host
