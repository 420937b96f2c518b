// The outputs of the web page's runs: no files. The page's query takes no option that writes
// a file (its Screenshot button saves the picture in the browser); its video, which the
// visitor starts and stops, is made in the browser from what the page's launcher hands it
// (page_run.h).
#include "app/run_outputs.h"

namespace app {

struct RunOutputs::Files {};

RunOutputs::RunOutputs(const Options& options)
    : options_(options), files_(std::make_unique<Files>()) {}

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

// The page's query takes none of --start-at, --save-moment and --resume.
void RunOutputs::waitForBegin() {}

void RunOutputs::begin(pc::Machine&) {}

void RunOutputs::saveMoments(pc::Machine&, const pc::SoundCardConfig&) {}

bool RunOutputs::momentsMissed() const {
    return false;
}

bool RunOutputs::momentsWritten() const {
    return true;
}

std::string RunOutputs::checkResume(const pc::DosFiles&) const {
    return {};
}

std::string RunOutputs::saveMoment(const pc::Machine&, const pc::Moment&,
                                   const pc::SoundCardConfig&, const std::filesystem::path&) {
    return "the page writes no files";
}

std::string RunOutputs::momentText(const pc::Machine&, const pc::Moment&,
                                   const pc::SoundCardConfig&, std::string& why) {
    why = "the page saves no moments yet";
    return {};
}

std::string RunOutputs::whyNoSeek() const {
    return {};
}

}  // namespace app
