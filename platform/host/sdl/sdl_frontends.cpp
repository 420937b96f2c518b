// The window and the live sound of a build with SDL2: the SDL window and audio device.
#include "platform/host/audio/sdl_audio.h"
#include "platform/host/sdl/sdl_window.h"
#include "platform/host/window_frontend.h"

namespace host {

std::unique_ptr<WindowFrontend> openWindow(const WindowOptions& options, std::string& whyNot) {
    std::string noDisplay;
    auto window = SdlWindow::open(noDisplay, options);
    if (!window) {
        whyNot = "no display (" + noDisplay + ")";
    }
    return window;
}

std::unique_ptr<AudioDeviceFrontend> openSpeakers(pc::SoundOutput& output, const pc::Clock& clock,
                                                  std::string& whyNot) {
    return SdlAudio::open(output, whyNot, &clock);
}

}  // namespace host
