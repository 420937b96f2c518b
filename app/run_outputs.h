// The files a run writes: --audio-out (the card's output as WAV), --record-keys, each
// --screenshot, --record and each --save-moment. Checked all alike before anything is
// written (output_files.h), made only once the run starts (a screenshot or a saved moment at
// its moment, the recording when ffmpeg starts), and finished on every way out of the
// program. A run's outputs may begin at a moment of it (--start-at, --resume): the
// recording, the capture and the screenshots hold nothing before it; the key record and the
// saved moments cover the whole run from its start, where a key file begins. The web page
// writes none of them: its module links page/run_outputs_page.cpp, which has none, in place of
// run_outputs.cpp.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "platform/host/output_files.h"
#include "platform/pc/machine.h"
#include "platform/pc/sound_devices.h"

namespace app {

class RunOutputs {
  public:
    explicit RunOutputs(const Options& options);
    ~RunOutputs();
    RunOutputs(const RunOutputs&) = delete;
    RunOutputs& operator=(const RunOutputs&) = delete;

    // Before the machine: why the outputs cannot be written as asked, or an empty string.
    // inputs: the run's files besides the drives' (the key file, the console font).
    // Touches nothing.
    std::string check(const std::vector<host::MappedDrive>& drives,
                      const std::vector<host::InputFile>& inputs);
    // The card's output, for the WAV capture (--audio-out), and the machine whose keys go
    // into the key file (--record-keys), once the run starts.
    void captureSound(pc::SoundOutput& output);
    void recordKeys(pc::Machine& machine);
    // As the run starts: makes the capture and the key file. Why not, or an empty string;
    // then a file made here is gone again, and the run does not start.
    std::string create();
    // The screenshots at their moments (--screenshot).
    void attachScreenshots(pc::Machine& machine);
    // The recording (--record), the last frontend to see each service point.
    void attachRecorder(pc::Machine& machine, pc::SoundDevices& sound);
    // Finishes each output (once): false when one failed, which said why on stderr.
    // endedBy: what ended a run that the program did not end itself ("--exit-after",
    // "closing the window"), for the key record; an end signal is found out here. abrupt:
    // the program did not end (an error nothing caught); the key record ends there too.
    bool finish(std::string_view endedBy = {}, bool abrupt = false);
    // Whether a --screenshot's moment never came (each said so on stderr).
    bool screenshotsMissed() const;

    // Outputs that begin at a moment: nothing before begin(), which comes at the moment.
    void waitForBegin();
    void begin(pc::Machine& machine);
    // The saved moments (--save-moment), each written as the run reaches it; card is the
    // machine's sound card, which a moment names. Whether each came and was written.
    void saveMoments(pc::Machine& machine, const pc::SoundCardConfig& card);
    bool momentsMissed() const;
    bool momentsWritten() const;
    // Why the moment of --resume cannot open on these drives (a file it read differs), or "".
    std::string checkResume(const pc::DosFiles& drives) const;
    // A moment the run has reached, saved into file (a new one): why not, or "".
    std::string saveMoment(const pc::Machine& machine, const pc::Moment& moment,
                           const pc::SoundCardConfig& card, const std::filesystem::path& file);
    // The saved moment's text (what a window's host action saves), or "" and why not.
    static std::string momentText(const pc::Machine& machine, const pc::Moment& moment,
                                  const pc::SoundCardConfig& card, std::string& why);
    // Whether an output written in machine time still has something to write, which a seek
    // back would leave out or write twice: why rewind and jumps wait, or "".
    std::string whyNoSeek() const;
    // After check: whether an output is standard output, which it then has alone.
    bool takesStandardOutput() const { return takesStandardOutput_; }

    struct Files;

  private:
    const Options& options_;
    std::unique_ptr<Files> files_;
    bool takesStandardOutput_ = false;
};

}  // namespace app
