#include "platform/host/record/recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {

namespace {

// Without sound by this machine time, the recording starts with a silent track.
constexpr pc::TimeNs soundWaitNs = 2 * pc::nsPerSecond;
constexpr uint32_t silentTrackRateHz = 22050;
// Frames go to ffmpeg only once the sound for this long after them has: ffmpeg reads its
// sound in packets of about a thousand samples and must never wait for one.
constexpr pc::TimeNs soundLeadNs = 500 * pc::nsPerMs;

uint32_t rateOfPeriod(pc::TimeNs periodNs) {
    return static_cast<uint32_t>((pc::nsPerSecond + periodNs / 2) / periodNs);
}

}  // namespace

Recorder::Recorder(RecordingSettings settings, std::filesystem::path ffmpeg, pc::SoundOutput* sound)
    : settings_(std::move(settings)),
      ffmpegPath_(std::move(ffmpeg)),
      sound_(sound),
      frameMaker_(recordedPixels(settings_), VideoFormat::width, VideoFormat::height) {
    if (sound_ != nullptr) {
        sound_->addListener(this);
    }
}

std::string Recorder::prepare(const RecordingSettings&, std::filesystem::path& ffmpeg) {
    auto found = FfmpegProcess::find();
    if (!found) {
        return "--record needs ffmpeg, which is not installed (on Debian: apt-get install "
               "ffmpeg)";
    }
    ffmpeg = *found;
    // The file itself is checked with the other outputs, and made by ffmpeg.
    return {};
}

Recorder::~Recorder() {
    finish();
}

void Recorder::showProgress(std::optional<When> end) {
    progress_ = RecordProgress::onTerminal(stderr, end);
}

void Recorder::frameCopied(pc::Machine&, uint64_t frame) {
    if (!waiting_) {
        progress_.frameShown(frame);
    }
}

void Recorder::begin(pc::Machine& machine) {
    waiting_ = false;
    beginNs_ = machine.now();
    firstFrame_ = 0;
    while (frameTimeNs(firstFrame_) < beginNs_) {
        ++firstFrame_;
    }
    frames_.skipTo(firstFrame_);
    // The card's rate is known where it has played already.
    if (sound_ != nullptr && sound_->periodNs() > 0) {
        startEncoder(rateOfPeriod(sound_->periodNs()), sound_->periodNs());
    }
}

pc::TimeNs Recorder::frameTimeNs(uint64_t frame) {
    return FrameSampler::frameTimeNs(frame);
}

void Recorder::service(pc::Machine& machine) {
    if (finished_ || failed_) {
        return;
    }
    const pc::TimeNs now = machine.now();
    frames_.take(machine, now);
    if (waiting_) {
        frames_.runs().clear();
        return;
    }
    if (!started_ && (sound_ == nullptr || now >= beginNs_ + soundWaitNs)) {
        startEncoder(sound_ != nullptr ? silentTrackRateHz : 0,
                     pc::nsPerSecond / silentTrackRateHz);
    }
    if (!started_ || failed_) {
        return;
    }
    if (track_) {
        // No sample the card plays from now on can land earlier than this.
        track_->silenceUntil(now - sound_->latency(), soundPending_);
        writeSound();
    }
    writeFrames(false);
    progress_.update(frameTimeNs(firstFrame_ + framesWritten_));
}

void Recorder::samples(std::span<const uint8_t> data, pc::TimeNs periodNs) {
    if (finished_ || failed_ || waiting_ || data.empty() || periodNs <= 0) {
        return;
    }
    if (!started_) {
        startEncoder(rateOfPeriod(periodNs), periodNs);
        if (failed_) {
            return;
        }
    }
    if (track_) {
        // The samples end where the timeline does now.
        const pc::TimeNs startNs =
            sound_->endTime() - static_cast<pc::TimeNs>(data.size()) * periodNs;
        track_->add(data, startNs, periodNs, soundPending_);
        writeSound();
    }
}

void Recorder::pause(uint64_t, pc::TimeNs) {
    // The samples after a pause carry their own place in time; the track fills the gap.
}

void Recorder::startEncoder(uint32_t audioRateHz, pc::TimeNs audioPeriodNs) {
    started_ = true;
    std::string error;
    ffmpeg_ = FfmpegProcess::start(ffmpegPath_, ffmpegArguments(settings_, audioRateHz),
                                   audioRateHz > 0, error);
    if (!ffmpeg_) {
        stop(error);
        return;
    }
    if (audioRateHz > 0) {
        track_.emplace(audioPeriodNs);
        track_->beginAt(frameTimeNs(firstFrame_));
    }
}

void Recorder::writeSound() {
    if (soundPending_.empty() || failed_) {
        return;
    }
    if (!ffmpeg_->writeAudio(soundPending_)) {
        ffmpeg_->finish();
        stop(ffmpeg_->error());
        return;
    }
    soundPending_.clear();
}

void Recorder::writeFrames(bool all) {
    std::deque<FrameSampler::Run>& runs = frames_.runs();
    while (!runs.empty() && !failed_) {
        FrameSampler::Run& run = runs.front();
        if (!all && track_ && frameTimeNs(run.firstFrame) + soundLeadNs > track_->endNs()) {
            return;
        }
        if (frameImageId_ != run.imageId) {
            frameMaker_.make(*run.image, frame_);
            frameImageId_ = run.imageId;
        }
        if (!ffmpeg_->writeVideo(frame_)) {
            ffmpeg_->finish();
            stop(ffmpeg_->error());
            return;
        }
        ++framesWritten_;
        ++run.firstFrame;
        if (--run.count == 0) {
            runs.pop_front();
        }
    }
}

void Recorder::atExit(pc::Machine& machine, int) {
    if (!finished_ && !failed_) {
        frames_.takeAtExit(machine);
    }
    finish();
}

bool Recorder::finish() {
    if (finished_) {
        return !failed_;
    }
    if (waiting_) {
        // The run ended before the moment: there is nothing to record.
        finished_ = true;
        if (sound_ != nullptr) {
            sound_->removeListener(this);
        }
        return true;
    }
    if (!failed_) {
        if (sound_ != nullptr) {
            sound_->flush();
        }
        if (!started_) {
            startEncoder(sound_ != nullptr ? silentTrackRateHz : 0,
                         pc::nsPerSecond / silentTrackRateHz);
        }
    }
    finished_ = true;
    if (sound_ != nullptr) {
        sound_->removeListener(this);
    }
    if (failed_) {
        return false;
    }
    if (track_) {
        // Sound and pictures end together.
        track_->silenceUntil(frameTimeNs(frames_.framesTaken()), soundPending_);
        writeSound();
        if (!failed_ && !ffmpeg_->endAudio()) {
            ffmpeg_->finish();
            stop(ffmpeg_->error());
        }
    }
    writeFrames(true);
    if (failed_) {
        return false;
    }
    progress_.end(frameTimeNs(firstFrame_ + framesWritten_));
    if (!ffmpeg_->finish()) {
        stop(ffmpeg_->error());
        return false;
    }
    return true;
}

void Recorder::stop(const std::string& why) {
    if (failed_) {
        return;
    }
    failed_ = true;
    progress_.end(frameTimeNs(firstFrame_ + framesWritten_));
    std::fprintf(stderr, "taedquen: --record %s: %s\n", settings_.file.c_str(), why.c_str());
    frames_.runs().clear();
    soundPending_.clear();
}

}  // namespace host
