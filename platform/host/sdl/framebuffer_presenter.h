// Presenting into the window's own framebuffer (memory the display server reads, which SDL's
// video drivers for X11 and others keep): the picture scaled here, black around it. Only
// what changed since the last present is written and sent: in the scene a few dozen of the
// 200 rows, narrow spans of them. No vsync: presents stay at most one per refresh.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/host/sdl/presenter.h"

namespace host {

class FramebufferPresenter : public Presenter {
  public:
    explicit FramebufferPresenter(SDL_Window* window) : window_(window) {}
    void present(const pc::DisplayImage& image, Scaling scaling, bool whole) override;

  private:
    SDL_Window* window_;
    // Where the framebuffer is not XRGB8888, the scaled picture goes through here.
    std::vector<uint8_t> scaledXrgb_;
    bool failed_ = false;  // said once
    // What the framebuffer holds: the picture last written, where and into which surface.
    struct {
        const SDL_Surface* surface = nullptr;
        int surfaceWidth = 0;
        int surfaceHeight = 0;
        DisplayRect rect;
        pc::DisplayImage picture;
    } held_;
    std::vector<PictureBand> bands_;  // these three reused from present to present
    std::vector<DisplayRect> filled_;
    std::vector<SDL_Rect> updates_;
};

}  // namespace host
