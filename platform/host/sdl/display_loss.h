// The display's loss under the window: when the X server goes away (it ended, its
// connection broke, a client killed ours), Xlib's default is to print a line and end the
// process with exit() from inside whatever SDL was doing, so that no output of the run was
// finished. Xlib cannot be made to carry on safely (SDL goes on with what it was doing and
// trips over the calls that failed), and SDL offers no hook: so the run's outputs are
// finished (abrupt_end.h) from Xlib's I/O error handler, reached through the libX11 that
// SDL loaded, before Xlib ends the process with status 1.
#pragma once

namespace host {

// Watches every X display of the process, when SDL uses X11 (a no-op otherwise).
void watchDisplayLoss();

}  // namespace host
