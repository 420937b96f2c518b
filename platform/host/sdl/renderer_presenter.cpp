/*
 * Shows the picture as a streaming texture that SDL's renderer stretches onto the window. create
 * makes the renderer, with vsync if it can, and drawsInSoftware lets the caller find out whether a
 * GPU is behind it. present keeps one texture from call to call and replaces it only when the size
 * it needs changes.
 */
#include "platform/host/sdl/renderer_presenter.h"

#include <string_view>

namespace host {

std::unique_ptr<RendererPresenter> RendererPresenter::create(SDL_Window* window,
                                                             std::string& whyNot) {
    // Vsync is asked for first, then any renderer at all; whyNot is set only when both attempts
    // fail.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) {
        renderer = SDL_CreateRenderer(window, -1, 0);
    }
    if (renderer == nullptr) {
        whyNot = SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info;
    // What the renderer reports decides, not what was asked for.
    const bool vsync =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    return std::unique_ptr<RendererPresenter>(new RendererPresenter(renderer, vsync));
}

RendererPresenter::~RendererPresenter() {
    // The texture goes first: destroying the renderer frees its textures too, and texture_ would
    // then dangle.
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
    }
    SDL_DestroyRenderer(renderer_);
}

bool RendererPresenter::drawsInSoftware() const {
    SDL_RendererInfo info;
    // A renderer that can't be queried counts as software.
    if (SDL_GetRendererInfo(renderer_, &info) != 0 ||
        (info.flags & SDL_RENDERER_ACCELERATED) == 0 || std::string_view(info.name) == "software") {
        return true;
    }
    // SDL's OpenGL renderers leave their context current.
    if (SDL_GL_GetCurrentContext() == nullptr) {
        // With no OpenGL context there is no driver name to look at, and the accelerated flag
        // checked above stands.
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int glRenderer = 0x1F01;
    const unsigned char* name = getString != nullptr ? getString(glRenderer) : nullptr;
    if (name == nullptr) {
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(name));
    // Searched for as substrings, because the driver's string can hold more than the name, such as
    // llvmpipe followed by details in parentheses.
    for (const std::string_view software :
         {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "GDI Generic"}) {
        if (text.find(software) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// The texture is drawn whole each time: whole changes nothing here.
void RendererPresenter::present(const pc::DisplayImage& image, Scaling scaling, bool) {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const DisplayRect rect = displayRect(image.width, w, h, scaling);
    const SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
    // Narrower than the picture (the 720-dot text screen in a small window): narrowed here
    // the way that drops the gaps between glyphs, not the renderer's way.
    const bool narrowed = rect.width > 0 && rect.width < image.width;
    // A 720-wide picture in a 640-wide rectangle gets a 640-wide texture, so the copy to the
    // target is one to one. Otherwise the texture has the picture's own size and a window resize
    // alone doesn't replace it.
    const int width = narrowed ? rect.width : image.width;
    const int height = narrowed ? rect.height : image.height;
    if (width != textureWidth_ || height != textureHeight_) {
        if (texture_ != nullptr) {
            SDL_DestroyTexture(texture_);
        }
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                     width, height);
        textureWidth_ = width;
        textureHeight_ = height;
    }
    if (narrowed) {
        scaleNearest(image, width, height, narrowedRgb_);
        // The pitch follows the array handed over: rows are packed at three bytes per pixel, of
        // the narrowed width here and the picture's own below.
        SDL_UpdateTexture(texture_, nullptr, narrowedRgb_.data(), width * 3);
    } else {
        SDL_UpdateTexture(texture_, nullptr, image.rgb.data(), image.width * 3);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Clears the whole output on each present, which gives the black around the target; what the
    // back buffer holds after a present is not defined.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

}  // namespace host
