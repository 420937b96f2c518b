// How the window puts the picture on the screen, behind one small interface: through SDL's
// renderer, a texture that the GPU scales, with vsync where the driver gives it
// (renderer_presenter.h); or by writing the scaled picture into the window's own
// framebuffer (framebuffer_presenter.h), where OpenGL would draw in software. Both show the
// same pixels: displayRect's rectangle, black around it.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/host/display_scaling.h"
#include "platform/pc/vga.h"

namespace host {

class Presenter {
  public:
    virtual ~Presenter() = default;
    // Shows image scaled as scaling says. whole: the screen needs every pixel anew (the
    // window was exposed, resized, switched to or from fullscreen), not only what changed.
    virtual void present(const pc::DisplayImage& image, Scaling scaling, bool whole) = 0;
    // Whether a present waits for the display's vertical blank.
    virtual bool vsync() const { return false; }
};

// The renderer where it draws on a GPU, else the window's framebuffer; SDL's own setting for
// window framebuffers (SDL_FRAMEBUFFER_ACCELERATION) decides where it is set. Nothing and
// why not when neither can be had.
std::unique_ptr<Presenter> choosePresenter(SDL_Window* window, std::string& whyNot);

}  // namespace host
