// The outputs of the web page's runs: none. The page's query takes no option that writes a
// file (its Screenshot button saves the picture in the browser).
#include "app/run_outputs.h"

namespace app {

struct RunOutputs::Files {};

RunOutputs::RunOutputs(const Options& options) : options_(options) {}

RunOutputs::~RunOutputs() = default;

std::string RunOutputs::check(const std::vector<host::MappedDrive>&,
                              const std::vector<host::InputFile>&) {
    const bool asked = !options_.audioOut.empty() || options_.record ||
                       !options_.recordKeys.empty() || !options_.screenshots.empty();
    return asked ? "the page writes no output files" : "";
}

void RunOutputs::captureSound(pc::SoundOutput&) {}

void RunOutputs::recordKeys(pc::Machine&) {}

std::string RunOutputs::create() {
    return {};
}

void RunOutputs::attachScreenshots(pc::Machine&) {}

void RunOutputs::attachRecorder(pc::Machine&, pc::SoundDevices&) {}

bool RunOutputs::screenshotsMissed() const {
    return false;
}

bool RunOutputs::finish(std::string_view, bool) {
    return true;
}

}  // namespace app
