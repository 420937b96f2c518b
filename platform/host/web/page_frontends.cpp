// The window and the live sound of the web page: its canvas and its audio graph.
#include "platform/host/live_frontend.h"
#include "platform/host/web/web_audio.h"
#include "platform/host/web/web_page.h"

namespace host {

std::unique_ptr<LiveFrontend> openLiveFrontend(const WindowOptions&, std::string&) {
    return std::make_unique<WebPage>();
}

std::unique_ptr<AudioDeviceFrontend> openSpeakers(pc::SoundOutput& output, const pc::Clock&,
                                                  std::string&) {
    return std::make_unique<WebAudio>(output);
}

}  // namespace host
