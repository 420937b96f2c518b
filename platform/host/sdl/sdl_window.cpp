#include "platform/host/sdl/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "platform/host/sdl/sdl_keys.h"

namespace host {

namespace {

using HostClock = std::chrono::steady_clock;
constexpr auto eventInterval = std::chrono::milliseconds(4);

// The largest 4:3 rectangle that fits the window, centred.
SDL_Rect displayRect(int windowWidth, int windowHeight) {
    int width = windowWidth;
    int height = width * 3 / 4;
    if (height > windowHeight) {
        height = windowHeight;
        width = height * 4 / 3;
    }
    return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

}  // namespace

struct SdlWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    uint64_t shownChange = ~uint64_t{0};
    HostClock::time_point lastEvents{};
    HostClock::time_point lastPresent{};
    HostClock::duration refreshInterval = std::chrono::microseconds(16'667);

    ~Impl() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void pumpEvents(pc::Machine& machine) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                machine.requestBreak();
            } else if (event.type == SDL_KEYDOWN) {
                const auto key = pcKeyFromScancode(event.key.keysym.scancode);
                if (!key) {
                    continue;
                }
                const SDL_Keymod mod = SDL_GetModState();
                const pc::KeyModifiers modifiers{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0,
                                                 (mod & KMOD_ALT) != 0, (mod & KMOD_NUM) != 0};
                if (auto word = pc::biosKeyWord(*key, modifiers)) {
                    machine.keyboard().push(*word);
                }
            } else if (event.type == SDL_WINDOWEVENT) {
                shownChange = ~uint64_t{0};  // repaint after resize or expose
            }
        }
    }

    void present(pc::Machine& machine, bool force) {
        const auto now = HostClock::now();
        const pc::Vga& vga = machine.vga();
        if (vga.changeCount() == shownChange && !force) {
            return;
        }
        if (!force && now - lastPresent < refreshInterval) {
            return;
        }
        const pc::DisplayImage image = vga.displayedImage();
        if (image.width != textureWidth || image.height != textureHeight) {
            if (texture) SDL_DestroyTexture(texture);
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24,
                                        SDL_TEXTUREACCESS_STREAMING, image.width, image.height);
            textureWidth = image.width;
            textureHeight = image.height;
        }
        SDL_UpdateTexture(texture, nullptr, image.rgb.data(), image.width * 3);
        int w = 0;
        int h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        const SDL_Rect target = displayRect(w, h);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &target);
        SDL_RenderPresent(renderer);
        shownChange = vga.changeCount();
        lastPresent = now;
    }
};

std::unique_ptr<SdlWindow> SdlWindow::open(std::string& whyNot) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        whyNot = SDL_GetError();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    impl->window = SDL_CreateWindow("taedquen", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    960, 720, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (impl->window == nullptr) {
        whyNot = SDL_GetError();
        return nullptr;
    }
    impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
    if (impl->renderer == nullptr) {
        whyNot = SDL_GetError();
        return nullptr;
    }
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(impl->window), &mode) == 0 &&
        mode.refresh_rate > 0) {
        impl->refreshInterval = std::chrono::microseconds(1'000'000 / mode.refresh_rate);
    }
    return std::unique_ptr<SdlWindow>(new SdlWindow(std::move(impl)));
}

SdlWindow::SdlWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlWindow::~SdlWindow() = default;

void SdlWindow::service(pc::Machine& machine) {
    const auto now = HostClock::now();
    if (now - impl_->lastEvents >= eventInterval) {
        impl_->lastEvents = now;
        impl_->pumpEvents(machine);
        impl_->present(machine, false);
    }
}

void SdlWindow::frameCopied(pc::Machine& machine, uint64_t) {
    impl_->present(machine, false);
}

void SdlWindow::modeSet(pc::Machine& machine) {
    impl_->present(machine, true);
}

}  // namespace host
