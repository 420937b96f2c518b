// The native window and live sound as a module of their own: SDL2 and the libraries it
// pulls in are loaded only when a run opens a window (window_module_loader.cpp), so that a
// headless run maps none of them. The module calls the frontends and the machine in the
// launcher that loaded it; it offers one table, looked up by its C name.
#pragma once

#include <memory>
#include <string>

#include "platform/host/live_frontend.h"

namespace host {

struct WindowModule {
    // The table's layout, which the launcher checks before it calls through it.
    int version;
    // What openLiveFrontend and openSpeakers (live_frontend.h) give, once the module is loaded.
    std::unique_ptr<LiveFrontend> (*openWindow)(const WindowOptions& options, std::string& whyNot);
    std::unique_ptr<AudioDeviceFrontend> (*openSpeakers)(pc::SoundOutput& output,
                                                         const pc::Clock& clock,
                                                         std::string& whyNot);
};

inline constexpr int windowModuleVersion = 1;
inline constexpr const char* windowModuleEntry = "taedquen_window_module";

}  // namespace host

extern "C" const host::WindowModule* taedquen_window_module();
