// Which way the window presents: SDL's renderer where it draws on a GPU; else the window's
// framebuffer, where a texture stretched by a shader that runs on the CPU costs more than
// writing the scaled picture straight into the framebuffer.
#include <string_view>

#include "platform/host/sdl/framebuffer_presenter.h"
#include "platform/host/sdl/presenter.h"
#include "platform/host/sdl/renderer_presenter.h"

namespace host {

namespace {

enum class PresentWay : uint8_t { chosenByRenderer, framebuffer, renderer };

// SDL's own setting for its window framebuffers: 0 or false for the framebuffer, anything
// else for the renderer.
PresentWay presentWayAsked() {
    const char* asked = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    if (asked == nullptr || *asked == '\0') {
        return PresentWay::chosenByRenderer;
    }
    const std::string_view text(asked);
    return text == "0" || SDL_strcasecmp(asked, "false") == 0 ? PresentWay::framebuffer
                                                              : PresentWay::renderer;
}

}  // namespace

std::unique_ptr<Presenter> choosePresenter(SDL_Window* window, std::string& whyNot) {
    const PresentWay asked = presentWayAsked();
    // The window surface SDL's own (never one drawn through an OpenGL texture).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Should OpenGL come up on Mesa's llvmpipe: no rasterizer threads, which would only idle
    // once the framebuffer is chosen, and which make its presents dearer anyway (waking 15
    // threads for a picture of a million pixels). A GPU's driver ignores it.
    SDL_setenv("LP_NUM_THREADS", "0", 0);
    if (asked != PresentWay::framebuffer) {
        auto renderer = RendererPresenter::create(window, whyNot);
        if (renderer == nullptr) {
            return nullptr;
        }
        if (asked == PresentWay::renderer || !renderer->drawsInSoftware()) {
            return renderer;
        }
    }
    if (SDL_GetWindowSurface(window) != nullptr) {
        return std::make_unique<FramebufferPresenter>(window);
    }
    // No framebuffer of the window's own (some video drivers have none).
    return RendererPresenter::create(window, whyNot);
}

}  // namespace host
