// The window and the live sound of a build without SDL: neither opens, and the run goes on
// headless.
#include "platform/host/live_frontend.h"

namespace host {

std::unique_ptr<LiveFrontend> openLiveFrontend(const WindowOptions&, std::string& whyNot) {
    whyNot = "built without a window";
    return nullptr;
}

std::unique_ptr<AudioDeviceFrontend> openSpeakers(pc::SoundOutput&, const pc::Clock&,
                                                  std::string& whyNot) {
    whyNot.clear();
    return nullptr;
}

}  // namespace host
