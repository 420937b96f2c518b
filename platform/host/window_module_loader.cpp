// The window and live sound of a native build with SDL: the window module
// (window_module.h), loaded from beside the launcher the first time a run opens a window,
// and kept for the rest of the process (SDL's threads and handlers may outlive the window).
// A module that is missing or does not load is said in the reason, and the run goes on
// without a window.
#include <dlfcn.h>

#include <filesystem>

#include "platform/host/window_module.h"

namespace host {
namespace {

struct LoadedModule {
    const WindowModule* table = nullptr;
    std::string whyNot;
};

LoadedModule load() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return {nullptr, "the launcher's own path is unknown: " + error.message()};
    }
    const std::string path = (self.parent_path() / TAEDQUEN_WINDOW_MODULE).lexically_normal();
    // Every symbol resolved now: a module of another build fails here, not in the middle of
    // the run.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return {nullptr, dlerror()};
    }
    using Entry = const WindowModule* (*)();
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, windowModuleEntry));
    if (entry == nullptr) {
        return {nullptr, path + ": no " + windowModuleEntry};
    }
    const WindowModule* table = entry();
    if (table == nullptr || table->version != windowModuleVersion) {
        return {nullptr, path + ": made for another version of the launcher"};
    }
    return {table, {}};
}

const LoadedModule& windowModule() {
    static const LoadedModule loaded = load();
    return loaded;
}

std::string notLoaded(const LoadedModule& module) {
    return "the window's module did not load (" + module.whyNot + ")";
}

}  // namespace

std::unique_ptr<LiveFrontend> openLiveFrontend(const WindowOptions& options, std::string& whyNot) {
    const LoadedModule& module = windowModule();
    if (module.table == nullptr) {
        whyNot = notLoaded(module);
        return nullptr;
    }
    return module.table->openWindow(options, whyNot);
}

std::unique_ptr<AudioDeviceFrontend> openSpeakers(pc::SoundOutput& output, const pc::Clock& clock,
                                                  std::string& whyNot) {
    const LoadedModule& module = windowModule();
    if (module.table == nullptr) {
        whyNot = notLoaded(module);
        return nullptr;
    }
    return module.table->openSpeakers(output, clock, whyNot);
}

}  // namespace host
