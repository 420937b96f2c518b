// The window's loss under the run: its X server gone away, or the window destroyed by
// another X client (xdotool windowclose, a misbehaving window manager).
//
// The display's loss: when the X server goes away (it ended, its connection broke, a client
// killed ours), Xlib's default is to print a line and end the process with exit() from
// inside whatever SDL was doing, so that no output of the run was finished. Xlib cannot be
// made to carry on safely (SDL goes on with what it was doing and trips over the calls that
// failed), and SDL offers no hook: so the run's outputs are finished (abrupt_end.h) from
// Xlib's I/O error handler, reached through the libX11 that SDL loaded, before Xlib ends
// the process with status 1.
//
// The window's destruction: the connection lives on, but every request about the window
// fails with an X error, and Xlib's default for one is again to end the process. SDL 2 does
// not report a destroyed window, so it is found out here: from the X server's DestroyNotify
// for it (through SDL's system events), or from an error about it, which Xlib's error
// handler then passes over. The run ends through the demo's exit, as on a close; any other
// X error goes on to the handler that was there (which ends the process), after the
// outputs are finished.
#pragma once

#include <SDL.h>

namespace host {

// Watches every X display of the process, when SDL uses X11 (a no-op otherwise).
void watchDisplayLoss();

// Watches the window for its destruction, when it is an X11 window (a no-op otherwise).
void watchWindowDestruction(SDL_Window* window);
// Looks at one of SDL's events for the destruction (SDL_SYSWMEVENT); whether it was one.
bool isWindowDestruction(const SDL_Event& event);
// Whether the watched window is gone.
bool windowDestroyed();
// Before SDL lets go of a destroyed window (SDL_DestroyWindow), so that it does not wait
// for what will not come.
void letGoOfDestroyedWindow();
// Once SDL has let go of a destroyed window: the errors its last requests about it bring
// are taken now, while they are passed over (SDL gives Xlib's own handler back as it closes
// the display, and that would end the process on them).
void settleWindowErrors();

}  // namespace host
