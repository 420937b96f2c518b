// The window module's entry (window_module.h): the SDL window and audio device.
#include "platform/host/audio/sdl_audio.h"
#include "platform/host/sdl/sdl_window.h"
#include "platform/host/terminal/library_chatter.h"
#include "platform/host/window_module.h"

namespace host {
namespace {

// What SDL and the libraries under it write on stderr while they start is said as the
// launcher's own lines; without a display, "no display" says all of it.
std::unique_ptr<LiveFrontend> openSdlWindow(const WindowOptions& options, std::string& whyNot) {
    LibraryChatter chatter;
    auto window = SdlWindow::open(whyNot, options);
    const std::vector<std::string> lines = chatter.release();
    if (window || !whyNot.starts_with(SdlWindow::noDisplay)) {
        sayLibraryLines(lines, "SDL");
    }
    return window;
}

std::unique_ptr<AudioDeviceFrontend> openSdlSpeakers(pc::SoundOutput& output,
                                                     const pc::Clock& clock, std::string& whyNot) {
    LibraryChatter chatter;
    auto speakers = SdlAudio::open(output, whyNot, &clock);
    sayLibraryLines(chatter.release(), "SDL");
    return speakers;
}

constexpr WindowModule sdlModule{windowModuleVersion, openSdlWindow, openSdlSpeakers};

}  // namespace
}  // namespace host

extern "C" __attribute__((visibility("default"))) const host::WindowModule*
taedquen_window_module() {
    return &host::sdlModule;
}
