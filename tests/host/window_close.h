// Closing a window as a user does with the window manager's close button: the
// WM_DELETE_WINDOW message of the window manager's protocol.
#pragma once

#include <string>

namespace host_tests {

// window is an X window id as xdotool gives it; false when the display cannot be opened.
bool askWindowToClose(const std::string& display, const std::string& window);

}  // namespace host_tests
