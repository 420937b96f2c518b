#include "platform/host/sdl/sdl_window.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/host/apply_host_action.h"
#include "platform/host/display_scaling.h"
#include "platform/host/host_pacer.h"
#include "platform/host/key_script.h"
#include "platform/host/numbered_screenshots.h"
#include "platform/host/sdl/display_loss.h"
#include "platform/host/sdl/host_keys.h"
#include "platform/host/sdl/sdl_gamepad.h"
#include "platform/host/sdl/sdl_keys.h"
#include "platform/host/sdl/window_icon.h"
#include "platform/host/window_title.h"

namespace host {

namespace {

using HostClock = std::chrono::steady_clock;
constexpr auto eventInterval = std::chrono::milliseconds(4);
// With vsync a present waits for the next vertical blank: only present this close before
// the predicted one, so the program's thread never waits long.
constexpr auto presentLead = std::chrono::milliseconds(4);
// The longest the machine sleeps in a wait before the window looks at its events again.
constexpr pc::TimeNs maxSleepNs = 10 * pc::nsPerMs;

pc::TimeNs hostNowNs() noexcept {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(HostClock::now().time_since_epoch())
        .count();
}

void sleepHost(pc::TimeNs ns) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

// The window's first inside size: the largest whole multiple of 640x480 that fits the
// desktop with room for the window's frame, so both modes fill it at integer scale.
SDL_Point defaultWindowSize() {
    SDL_Rect usable{0, 0, 640, 480};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return {640, 480};
    }
    const int factor = std::max(1, std::min(usable.w / 640, (usable.h - 64) / 480));
    return {640 * factor, 480 * factor};
}

// SDL's stand-ins for a display: they draw into memory and take no keys.
bool isInvisibleVideoDriver(std::string_view name) {
    return name == "offscreen" || name == "dummy";
}

// "no display", and the display the environment named where there is one that did not answer.
std::string noDisplayReason() {
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return std::string(SdlWindow::noDisplay) + " (" + variable + "=" + value +
                   " could not be opened)";
        }
    }
    return std::string(SdlWindow::noDisplay);
}

// Whether a renderer draws with the CPU: SDL's software renderer, or OpenGL on a rasterizer
// in software (Mesa's llvmpipe and softpipe, where there is no GPU: virtual machines,
// remote desktops). There the GPU's way of presenting (a texture stretched by a shader)
// costs more than writing the scaled picture into the window's own framebuffer.
bool drawsInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_ACCELERATED) == 0 ||
        std::string_view(info.name) == "software") {
        return true;
    }
    // SDL's OpenGL renderers leave their context current.
    if (SDL_GL_GetCurrentContext() == nullptr) {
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
    for (const std::string_view software :
         {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "GDI Generic"}) {
        if (text.find(software) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// How the window presents. SDL's own setting for its window framebuffers decides when it
// is set (0 or false: the framebuffer; anything else: the renderer); otherwise the
// renderer unless it draws in software.
enum class PresentWay : uint8_t { chosenByRenderer, framebuffer, renderer };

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

struct SdlWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    std::vector<uint8_t> narrowedRgb;  // reused from present to present
    // Without a renderer: the scaled picture goes into the window's framebuffer (in
    // its own pixel format, through scaledXrgb when that is not XRGB8888).
    std::vector<uint8_t> scaledXrgb;
    bool framebufferFailed = false;
    // What the framebuffer holds: the picture last written, where and into which surface.
    struct {
        const SDL_Surface* surface = nullptr;
        int surfaceWidth = 0;
        int surfaceHeight = 0;
        DisplayRect rect;
        pc::DisplayImage picture;
    } held;
    std::vector<PictureBand> bands;  // these three reused from present to present
    std::vector<DisplayRect> filled;
    std::vector<SDL_Rect> updates;
    uint64_t shownPicture = ~uint64_t{0};  // the display's picture number on the screen
    bool redrawNeeded = true;              // exposed, resized, fullscreen toggled
    HostClock::time_point lastEvents{};
    HostClock::time_point lastPresent{};
    HostClock::duration refreshInterval = std::chrono::microseconds(16'667);
    bool vsync = false;
    bool fullscreen = false;
    bool closed = false;
    bool lost = false;   // destroyed by another X client
    bool ended = false;  // the program has ended; the window shows its last screen
    Scaling scaling = Scaling::automatic;
    NumberedScreenshots screenshots;
    bool screenshotFailed = false;
    std::optional<WindowTitleState> shownTitle;
    bool saidWhereWaits = false;
    std::vector<std::string> fileNotes;  // the launcher's, then the readers'
    // The keyboard's keys and the pads' controls, in the order they came.
    ControlKeys input;
    WindowActionKeys actionKeys;
    SdlGamepads gamepads{input};
    HostPacer pacer{&hostNowNs, &sleepHost, maxSleepNs};

    ~Impl() {
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window) {
            letGoOfDestroyedWindow();
            SDL_DestroyWindow(window);
            settleWindowErrors();
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // A window another program destroyed ends the run as a close does, with status 1.
    bool noteLoss(pc::Machine& machine) {
        if (!lost && windowDestroyed()) {
            lost = true;
            closed = true;
            std::fputs("taedquen: another program destroyed the window: ending the run\n", stderr);
            machine.requestBreak();
        }
        return lost;
    }

    void pumpEvents(pc::Machine& machine) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (isWindowDestruction(event)) {
                noteLoss(machine);
            } else if (event.type == SDL_QUIT) {
                closed = true;
                machine.requestBreak();
            } else if (event.type == SDL_KEYDOWN) {
                if (const auto action = actionKeys.press(event.key.keysym)) {
                    if (event.key.repeat == 0) {
                        useAction(machine, {*action, true});
                    }
                    continue;
                }
                if (event.key.keysym.scancode == SDL_SCANCODE_PAUSE) {
                    // The PC's Pause key (Ctrl+Pause is Break, not a pause).
                    if (event.key.repeat == 0 && (event.key.keysym.mod & KMOD_CTRL) == 0) {
                        input.typeKey(pc::KeyStroke::pauseKey());
                    }
                    continue;
                }
                const auto key = pcKeyFromScancode(event.key.keysym.scancode);
                // The host's own repeats are not typed: the PC's typematic repeats the key.
                if (!key || event.key.repeat != 0) {
                    continue;
                }
                const SDL_Keymod mod = SDL_GetModState();
                const pc::KeyModifiers modifiers{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0,
                                                 (mod & KMOD_ALT) != 0, (mod & KMOD_NUM) != 0};
                if (auto word = pc::biosKeyWord(*key, modifiers)) {
                    input.pressKey(*key, pc::KeyStroke::word(*word));
                }
            } else if (event.type == SDL_KEYUP) {
                if (const auto action = actionKeys.release(event.key.keysym)) {
                    useAction(machine, {*action, false});
                } else if (const auto key = pcKeyFromScancode(event.key.keysym.scancode)) {
                    input.releaseKey(*key);
                }
            } else if (gamepads.handle(event)) {
                continue;
            } else if (event.type == SDL_WINDOWEVENT && needsRedraw(event.window.event)) {
                redrawNeeded = true;
            }
        }
    }

    // At every service point: what came in its order, and the repeats due in machine time.
    void typeInput(pc::Machine& machine) {
        for (const ActionInput action : input.service(machine)) {
            useAction(machine, action);
        }
    }

    static bool needsRedraw(uint8_t windowEvent) {
        switch (windowEvent) {
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_RESTORED:
                return true;
            default:
                return false;  // moves, focus, the pointer: the picture stays as it is
        }
    }

    // Until a key that is the program's kind (not a modifier alone, not a host key) or
    // the window's close.
    void waitForKeyOrClose(pc::Machine& machine, const std::function<bool()>& interrupted) {
        // The program has ended: machine time goes on with the host's, for the cursor's
        // blinking.
        const pc::TimeNs machineStart = machine.now();
        const HostClock::time_point hostStart = HostClock::now();
        while (!interrupted() && !noteLoss(machine)) {
            // Polled, not waited for: SDL's wait has the X server wake it through a second
            // connection, a message to the window that can arrive once the window is gone
            // (an X error, which ends the process with status 1).
            SDL_Event event;
            if (SDL_PollEvent(&event) == 0) {
                SDL_Delay(10);
            } else {
                if (event.type == SDL_QUIT || isWindowDestruction(event)) {
                    return;
                }
                if (event.type == SDL_KEYDOWN) {
                    const SDL_Scancode code = event.key.keysym.scancode;
                    if (const auto action = actionKeys.press(event.key.keysym)) {
                        if (event.key.repeat == 0) {
                            useAction(machine, {*action, true});
                        }
                    } else if (pcKeyFromScancode(code) && event.key.repeat == 0) {
                        return;
                    }
                } else if (gamepads.handle(event)) {
                    if (SdlGamepads::isButtonPress(event)) {
                        return;
                    }
                } else if (event.type == SDL_WINDOWEVENT && needsRedraw(event.window.event)) {
                    redrawNeeded = true;
                }
            }
            machine.clock().advanceTo(
                machineStart +
                std::chrono::duration_cast<std::chrono::nanoseconds>(HostClock::now() - hostStart)
                    .count());
            machine.display().atServicePoint(machine.now());
            present(machine, false);
        }
    }

    // The window carries out its own actions; the others act on the machine.
    void useAction(pc::Machine& machine, ActionInput action) {
        if (action.down && action.action == HostAction::toggleFullscreen) {
            setFullscreen(!fullscreen);
        } else if (action.down && action.action == HostAction::screenshot) {
            saveScreenshot(machine);
        }
        applyHostAction(machine, action);
        updateTitle(machine);
    }

    void saveScreenshot(pc::Machine& machine) {
        std::string error;
        // What the window shows.
        machine.display().watch(machine.now());
        const auto file = screenshots.save(*machine.display().picture(), error);
        if (file.empty()) {
            std::fprintf(stderr, "taedquen: screenshot: %s\n", error.c_str());
            screenshotFailed = true;
            return;
        }
        // Where in the run it was, as --screenshot and --keys name the moment: fN for the
        // picture of frame N, and the machine time of the service point.
        const std::string at = whenText(When::time(machine.inputStamp()));
        if (machine.vga().mode() == 0x13) {
            std::fprintf(stderr, "taedquen: saved %s (f%llu, %s)\n", file.filename().c_str(),
                         static_cast<unsigned long long>(machine.displayedFrames()), at.c_str());
        } else {
            std::fprintf(stderr, "taedquen: saved %s (%s)\n", file.filename().c_str(), at.c_str());
        }
    }

    void updateTitle(const pc::Machine& machine) {
        WindowTitleState state = windowTitleState(machine);
        if (ended) {
            state.wait = pc::InputWait::none;
            state.ended = true;
            for (const std::string& note : fileNotes) {
                state.notes += (state.notes.empty() ? "" : "; ") + note;
            }
        }
        if (shownTitle != state) {
            shownTitle = state;
            SDL_SetWindowTitle(window, windowTitle(state).c_str());
        }
    }

    void setFullscreen(bool on) {
        if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            std::fprintf(stderr, "taedquen: fullscreen: %s\n", SDL_GetError());
            return;
        }
        fullscreen = on;
        SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
        redrawNeeded = true;
    }

    // When a new picture waits to be presented, the host time its present is due: a
    // refresh after the last one; with vsync, where the window before the next blank opens.
    pc::TimeNs presentWakeNs(pc::Machine& machine) const {
        if (machine.display().pictureNumber() == shownPicture) {
            return pc::never;
        }
        HostClock::time_point due = lastPresent + refreshInterval;
        if (vsync) {
            const auto refreshes = (HostClock::now() - lastPresent) / refreshInterval;
            due = lastPresent + (refreshes + 1) * refreshInterval - presentLead;
        }
        return std::chrono::duration_cast<std::chrono::nanoseconds>(due.time_since_epoch()).count();
    }

    // At most one present per display refresh; with vsync, just before the next blank.
    bool presentDue(HostClock::time_point now) const {
        const auto sinceLast = now - lastPresent;
        if (!vsync) {
            return sinceLast >= refreshInterval;
        }
        return sinceLast >= refreshInterval - presentLead &&
               sinceLast % refreshInterval >= refreshInterval - presentLead;
    }

    // Presents only a new picture of the display or for a redraw the window needs.
    void present(pc::Machine& machine, bool force) {
        if (lost) {
            return;
        }
        pc::RetraceLatch& display = machine.display();
        display.watch(machine.now());
        if (display.pictureNumber() == shownPicture && !redrawNeeded && !force) {
            return;
        }
        if (!force && !presentDue(HostClock::now())) {
            return;
        }
        const pc::DisplayImage& image = *display.picture();
        if (renderer != nullptr) {
            presentThroughRenderer(image);
        } else {
            presentInFramebuffer(image);
        }
        shownPicture = display.pictureNumber();
        redrawNeeded = false;
        // With vsync the present returned at a blank: the rhythm of the next ones.
        lastPresent = HostClock::now();
    }

    // The picture as a texture that the renderer scales (on a GPU, a shader does).
    void presentThroughRenderer(const pc::DisplayImage& image) {
        int w = 0;
        int h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        const DisplayRect rect = displayRect(image.width, w, h, scaling);
        const SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
        // Narrower than the picture (the 720-dot text screen in a small window): narrowed
        // here the way that drops the gaps between glyphs, not the renderer's way.
        const bool narrowed = rect.width > 0 && rect.width < image.width;
        const int width = narrowed ? rect.width : image.width;
        const int height = narrowed ? rect.height : image.height;
        if (width != textureWidth || height != textureHeight) {
            if (texture)
                SDL_DestroyTexture(texture);
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24,
                                        SDL_TEXTUREACCESS_STREAMING, width, height);
            textureWidth = width;
            textureHeight = height;
        }
        if (narrowed) {
            scaleNearest(image, width, height, narrowedRgb);
            SDL_UpdateTexture(texture, nullptr, narrowedRgb.data(), width * 3);
        } else {
            SDL_UpdateTexture(texture, nullptr, image.rgb.data(), image.width * 3);
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &target);
        SDL_RenderPresent(renderer);
    }

    // The picture scaled here, straight into the window's framebuffer (memory the display
    // server reads), black around it. Only what changed since the last present is written
    // and sent: in the scene a few dozen of the 200 rows, narrow spans of them.
    void presentInFramebuffer(const pc::DisplayImage& image) {
        SDL_Surface* surface = SDL_GetWindowSurface(window);  // anew after a resize
        if (surface == nullptr) {
            if (!framebufferFailed) {
                std::fprintf(stderr, "taedquen: window: %s\n", SDL_GetError());
                framebufferFailed = true;
            }
            return;
        }
        const DisplayRect rect = displayRect(image.width, surface->w, surface->h, scaling);
        const bool direct = surface->format->format == SDL_PIXELFORMAT_XRGB8888;
        const bool whole = redrawNeeded || !direct || surface != held.surface ||
                           surface->w != held.surfaceWidth || surface->h != held.surfaceHeight ||
                           rect != held.rect || image.width != held.picture.width ||
                           image.height != held.picture.height;
        if (whole) {
            fillAround(surface, rect);
            bands.assign({PictureBand{0, image.height, 0, image.width}});
        } else {
            changedBands(held.picture, image, bands);
            if (bands.empty()) {
                return;
            }
        }
        filled.clear();
        if (rect.width > 0 && rect.height > 0 && SDL_LockSurface(surface) == 0) {
            auto* pixels = static_cast<uint8_t*>(surface->pixels);
            uint8_t* at = pixels + static_cast<std::ptrdiff_t>(rect.y) * surface->pitch +
                          static_cast<std::ptrdiff_t>(rect.x) * surface->format->BytesPerPixel;
            if (direct) {
                scaleNearestXrgb(image, rect.width, rect.height, at,
                                 static_cast<std::size_t>(surface->pitch), bands, filled);
            } else {
                const auto rowBytes = static_cast<std::size_t>(rect.width) * 4;
                scaledXrgb.resize(rowBytes * static_cast<std::size_t>(rect.height));
                scaleNearestXrgb(image, rect.width, rect.height, scaledXrgb.data(), rowBytes, bands,
                                 filled);
                SDL_ConvertPixels(rect.width, rect.height, SDL_PIXELFORMAT_XRGB8888,
                                  scaledXrgb.data(), static_cast<int>(rowBytes),
                                  surface->format->format, at, surface->pitch);
            }
            SDL_UnlockSurface(surface);
        }
        if (whole) {
            SDL_UpdateWindowSurface(window);
        } else {
            updates.clear();
            for (const DisplayRect& r : filled) {
                if (r.width > 0 && r.height > 0) {
                    updates.push_back({rect.x + r.x, rect.y + r.y, r.width, r.height});
                }
            }
            SDL_UpdateWindowSurfaceRects(window, updates.data(), static_cast<int>(updates.size()));
        }
        held.surface = surface;
        held.surfaceWidth = surface->w;
        held.surfaceHeight = surface->h;
        held.rect = rect;
        held.picture.width = image.width;
        held.picture.height = image.height;
        held.picture.rgb = image.rgb;
    }

    static void fillAround(SDL_Surface* surface, const DisplayRect& rect) {
        const uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
        const SDL_Rect around[] = {
            {0, 0, surface->w, rect.y},
            {0, rect.y + rect.height, surface->w, surface->h - rect.y - rect.height},
            {0, rect.y, rect.x, rect.height},
            {rect.x + rect.width, rect.y, surface->w - rect.x - rect.width, rect.height},
        };
        for (const SDL_Rect& band : around) {
            if (band.w > 0 && band.h > 0) {
                SDL_FillRect(surface, &band, black);
            }
        }
    }

    bool createRenderer(std::string& whyNot) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (renderer == nullptr) {
            renderer = SDL_CreateRenderer(window, -1, 0);
        }
        if (renderer == nullptr) {
            whyNot = SDL_GetError();
            return false;
        }
        SDL_RendererInfo info;
        vsync = SDL_GetRendererInfo(renderer, &info) == 0 &&
                (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        return true;
    }

    // The renderer where it draws on a GPU; else the window's framebuffer, which SDL's
    // video drivers for X11 and others keep in memory the display server reads (no vsync
    // there, nor under a software rasterizer: presents stay at most one per refresh).
    bool chooseWayToPresent(std::string& whyNot) {
        const PresentWay asked = presentWayAsked();
        // The window surface SDL's own (never one drawn through an OpenGL texture).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Should OpenGL come up on Mesa's llvmpipe: no rasterizer threads, which would only
        // idle once the framebuffer is chosen, and which make its presents dearer anyway
        // (waking 15 threads for a picture of a million pixels). A GPU's driver ignores it.
        SDL_setenv("LP_NUM_THREADS", "0", 0);
        if (asked != PresentWay::framebuffer) {
            if (!createRenderer(whyNot)) {
                return false;
            }
            if (asked == PresentWay::renderer || !drawsInSoftware(renderer)) {
                return true;
            }
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        }
        vsync = false;
        if (SDL_GetWindowSurface(window) != nullptr) {
            return true;
        }
        // No framebuffer of the window's own (some video drivers have none).
        return createRenderer(whyNot);
    }
};

std::unique_ptr<SdlWindow> SdlWindow::open(std::string& whyNot, const WindowOptions& options) {
    // SDL falls back on drivers that show nothing when no display is reachable: a window
    // there would wait for keys nobody can press.
    const bool initialised = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const std::string_view driver =
        initialised && SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    if (!initialised || isInvisibleVideoDriver(driver)) {
        whyNot = noDisplayReason();
        if (initialised) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->scaling = options.scaling;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const SDL_Point size =
        options.size ? SDL_Point{options.size->width, options.size->height} : defaultWindowSize();
    impl->window =
        SDL_CreateWindow("taedquen", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                             (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (impl->window == nullptr) {
        whyNot = "no window (" + std::string(SDL_GetError()) + ")";
        return nullptr;
    }
    setWindowIcon(impl->window);
    watchDisplayLoss();
    impl->fullscreen = options.fullscreen;
    if (options.fullscreen) {
        SDL_ShowCursor(SDL_DISABLE);
    }
    if (!impl->chooseWayToPresent(whyNot)) {
        whyNot = "no window (" + whyNot + ")";
        return nullptr;
    }
    // Only now: a renderer may have made the window anew.
    watchWindowDestruction(impl->window);
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(impl->window), &mode) == 0 &&
        mode.refresh_rate > 0) {
        impl->refreshInterval = std::chrono::microseconds(1'000'000 / mode.refresh_rate);
    }
    return std::unique_ptr<SdlWindow>(new SdlWindow(std::move(impl)));
}

SdlWindow::SdlWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlWindow::~SdlWindow() = default;

bool SdlWindow::screenshotsWritten() const {
    return !impl_->screenshotFailed;
}

void SdlWindow::attach(pc::Machine& machine) {
    Impl& impl = *impl_;
    impl.pacer.hostWake = [&impl, &machine] { return impl.presentWakeNs(machine); };
    machine.setPacer(&impl.pacer);
}

void SdlWindow::service(pc::Machine& machine) {
    const auto now = HostClock::now();
    const bool pump = now - impl_->lastEvents >= eventInterval;
    if (pump) {
        impl_->lastEvents = now;
        if (impl_->noteLoss(machine)) {
            return;
        }
        impl_->pumpEvents(machine);
    }
    impl_->typeInput(machine);
    if (pump) {
        impl_->updateTitle(machine);
    }
    impl_->present(machine, false);
}

pc::TimeNs SdlWindow::nextEventTime(const pc::Machine&) const {
    return impl_->input.nextEventTime();
}

void SdlWindow::frameCopied(pc::Machine& machine, uint64_t) {
    impl_->present(machine, false);
}

void SdlWindow::modeSet(pc::Machine& machine) {
    impl_->present(machine, true);
}

void SdlWindow::inputWaitChanged(pc::Machine& machine) {
    // Someone at the terminal that started the run would otherwise wait there.
    if (impl_->saidWhereWaits || machine.inputWait() == pc::InputWait::none ||
        ::isatty(STDIN_FILENO) != 1) {
        return;
    }
    impl_->saidWhereWaits = true;
    std::fputs(
        "taedquen: the demo waits for you in its window: keys go to it there, and a line "
        "typed here with Enter reaches it too\n",
        stderr);
}

bool SdlWindow::takesKeys() const {
    return !impl_->closed;
}

const char* SdlWindow::endedRun() const {
    if (impl_->lost) {
        return "the window's destruction";
    }
    return impl_->closed ? "closing the window" : nullptr;
}

bool SdlWindow::lost() const {
    return impl_->lost;
}

void SdlWindow::noteFiles(std::vector<std::string> notes) {
    impl_->fileNotes.insert(impl_->fileNotes.begin(), notes.begin(), notes.end());
}

void SdlWindow::hostNote(pc::Machine&, std::string_view note) {
    impl_->fileNotes.emplace_back(note);
}

void SdlWindow::showEndUntilKey(pc::Machine& machine, const std::function<bool()>& interrupted) {
    if (impl_->closed || machine.endingOnRequest() || machine.vga().mode() != 0x03 ||
        !machine.textScreen().holdsText()) {
        return;
    }
    machine.latchEndScreen();
    impl_->present(machine, true);
    impl_->ended = true;
    impl_->updateTitle(machine);
    if (::isatty(STDIN_FILENO) == 1) {
        std::fputs(
            "taedquen: the demo has ended: the window shows its last screen until a key "
            "there, or Enter here\n",
            stderr);
    }
    impl_->waitForKeyOrClose(machine, interrupted);
}

}  // namespace host
