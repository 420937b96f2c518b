// --record FILE: what the display shows, sampled at a fixed frame rate in machine time and
// scaled to one 4:3 size in the encoder's own pixel format, and the card's sound, encoded by
// ffmpeg. Headless a run records as fast as the host allows; in the window it records as it
// plays.
//
// Output frame n shows what a monitor showed at machine time n / rate (frame_sampler.h). It
// is taken at the first service point at or after that time; the recorder asks for no
// wake-ups of its own, which would hide from the machine that a program waits for input
// nothing will ever give.
//
// When the program ends on a message of its own (text on the text screen), the
// recording's last second shows that screen: its last writes, latched at the next retrace.
//
// ffmpeg starts once the card's rate is known (its first samples) or, without sound, a
// moment into the run; frames wait in memory until then, and always until the sound for
// their time has been handed over, so ffmpeg never waits on sound we cannot give it yet.
//
// A recording that begins at a moment of the run (--start-at, a clip) follows the run from
// its start all the same, so that its first frame shows what the whole run's recording shows
// there; it keeps nothing until the moment, and then its frames and samples are those of the
// whole run's recording from its first frame at or after the moment on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/record/ffmpeg_process.h"
#include "platform/host/record/frame_sampler.h"
#include "platform/host/record/record_progress.h"
#include "platform/host/record/recording_format.h"
#include "platform/host/record/sound_track.h"
#include "platform/host/record/video_frames.h"
#include "platform/pc/machine.h"
#include "platform/pc/sound_output.h"

namespace host {

class Recorder : public pc::Frontend, public pc::SoundListener {
  public:
    // sound: the card's output, or nothing for a machine without a card (no sound track).
    Recorder(RecordingSettings settings, std::filesystem::path ffmpeg, pc::SoundOutput* sound);
    // Before the run: finds ffmpeg (into ffmpeg). Gives why not, or an empty string.
    static std::string prepare(const RecordingSettings& settings, std::filesystem::path& ffmpeg);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void service(pc::Machine& machine) override;
    void frameCopied(pc::Machine& machine, uint64_t frame) override;
    void atExit(pc::Machine& machine, int status) override;

    void samples(std::span<const uint8_t> data, pc::TimeNs periodNs) override;
    void pause(uint64_t count, pc::TimeNs periodNs) override;

    // A progress line on stderr when it is a terminal; end is where the run ends, when the
    // options tell.
    void showProgress(std::optional<When> end);

    // Ends the recording (once) and says whether the file was written; a failure has been
    // reported on stderr.
    bool finish();

    // Output frame n's machine time.
    static pc::TimeNs frameTimeNs(uint64_t frame);
    // A recording that begins at a moment: nothing is kept before begin(), at the moment.
    void waitForBegin() { waiting_ = true; }
    void begin(pc::Machine& machine);
    uint64_t framesTaken() const { return frames_.framesTaken(); }

  private:
    void startEncoder(uint32_t audioRateHz, pc::TimeNs audioPeriodNs);
    void writeSound();
    void writeFrames(bool all);
    void stop(const std::string& why);

    RecordingSettings settings_;
    std::filesystem::path ffmpegPath_;
    pc::SoundOutput* sound_ = nullptr;
    std::unique_ptr<FfmpegProcess> ffmpeg_;
    std::optional<SoundTrack> track_;
    std::vector<uint8_t> soundPending_;
    FrameSampler frames_;
    uint64_t framesWritten_ = 0;
    RecordProgress progress_;
    VideoFrameMaker frameMaker_;
    std::vector<uint8_t> frame_;
    uint64_t frameImageId_ = 0;  // 0: none yet
    bool started_ = false;
    bool failed_ = false;
    bool finished_ = false;
    bool waiting_ = false;
    pc::TimeNs beginNs_ = 0;   // where the recording begins
    uint64_t firstFrame_ = 0;  // the whole run's frame it begins with
};

}  // namespace host
