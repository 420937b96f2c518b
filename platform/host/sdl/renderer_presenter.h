// Presenting through SDL's renderer: the picture as a texture that the renderer scales (on
// a GPU, a shader does), with vsync where the driver gives it.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/sdl/presenter.h"

namespace host {

class RendererPresenter : public Presenter {
  public:
    // Nothing and SDL's reason when the window has no renderer.
    static std::unique_ptr<RendererPresenter> create(SDL_Window* window, std::string& whyNot);
    ~RendererPresenter() override;
    RendererPresenter(const RendererPresenter&) = delete;
    RendererPresenter& operator=(const RendererPresenter&) = delete;

    void present(const pc::DisplayImage& image, Scaling scaling, bool whole) override;
    bool vsync() const override { return vsync_; }
    // Whether it draws with the CPU: SDL's software renderer, or OpenGL on a rasterizer in
    // software (Mesa's llvmpipe and softpipe, where there is no GPU: virtual machines,
    // remote desktops).
    bool drawsInSoftware() const;

  private:
    RendererPresenter(SDL_Renderer* renderer, bool vsync) : renderer_(renderer), vsync_(vsync) {}

    SDL_Renderer* renderer_;
    bool vsync_;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    std::vector<uint8_t> narrowedRgb_;  // reused from present to present
};

}  // namespace host
