// The window's icon: the picture the desktop entry shows, so the taskbar shows it too.
#pragma once

struct SDL_Window;

namespace host {

// Sets the icon; a picture that cannot be read leaves the window manager's own.
void setWindowIcon(SDL_Window* window);

}  // namespace host
