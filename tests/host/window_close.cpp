/*
 * Sends one client message over an X connection opened for the call, without waiting for the
 * window to react.
 */
#include "tests/host/window_close.h"

#include <X11/Xlib.h>

namespace host_tests {

bool askWindowToClose(const std::string& display, const std::string& window) {
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::stoul(window);
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers to the client that created the window, whatever
    // events it selected.
    XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
    XFlush(x);
    XCloseDisplay(x);
    return true;
}

}  // namespace host_tests
