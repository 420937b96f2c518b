/*
 * Samples pictures and sound in machine time, moves both onto the video's own time and hands them
 * to the page's script. Service takes the frames that are due, samples receives the card's sound,
 * and runChanged cuts out fast-forwards by moving offsetNs_, which pictures and sound share.
 * Finished frames wait in frames_ and sound in soundPending_ until handFrames and handSound pass
 * them on. Start resets all of this, and stop flushes it before it reports the end.
 */
#include "platform/host/web/page_video.h"

#include "platform/host/record/recording_format.h"
#include "platform/host/web/page_script.h"

namespace host {

namespace {

// The track's rate before the card has played anything, as --record's.
constexpr uint32_t silentTrackRateHz = 22050;

}  // namespace

PageVideo::PageVideo(pc::Machine& machine, pc::SoundOutput* sound)
    : machine_(machine),
      sound_(sound),
      frameMaker_(VideoPixels::yuv420p, VideoFormat::width, VideoFormat::height) {}

PageVideo::~PageVideo() {
    // Takes this object off the card's listeners before it goes; the page is not told of an end
    // here.
    if (recording_ && sound_ != nullptr) {
        sound_->removeListener(this);
    }
}

uint32_t PageVideo::start() {
    const pc::TimeNs periodNs = sound_ != nullptr ? sound_->periodNs() : 0;
    // Rounds to the nearest rate: a period of 60000 ns gives 16667, not 16666. A period of 0 must
    // not reach the division.
    const uint32_t rateHz = periodNs > 0
                                ? static_cast<uint32_t>((pc::nsPerSecond + periodNs / 2) / periodNs)
                                : silentTrackRateHz;
    if (recording_) {
        return rateHz;
    }
    recording_ = true;
    // Makes this moment time 0 of the video.
    offsetNs_ = machine_.now();
    frames_ = FrameSampler{};
    frames_.setOffset(offsetNs_);
    frameMade_ = false;
    // A recording may start within a fast-forward. It then takes nothing until runChanged adds the
    // skipped stretch to the offset, so the video still begins at 0.
    skipping_ = machine_.runMode() == pc::RunMode::fastForward;
    skipStartNs_ = machine_.now();
    track_.emplace(pc::nsPerSecond / rateHz);
    soundPending_.clear();
    if (sound_ != nullptr) {
        sound_->addListener(this);
    }
    return rateHz;
}

void PageVideo::stop() {
    if (!recording_) {
        return;
    }
    recording_ = false;
    if (sound_ != nullptr) {
        sound_->removeListener(this);
    }
    // Pictures go first, then the sound padded to their length, and the end last, when the page
    // has everything.
    handFrames();
    // Sound and pictures end together.
    track_->silenceUntil(FrameSampler::frameTimeNs(frames_.framesTaken()), soundPending_);
    handSound();
    script::videoEnd();
}

void PageVideo::service(pc::Machine& machine) {
    if (!recording_ || skipping_) {
        return;
    }
    const pc::TimeNs now = machine.now();
    // The next frame is not due yet, so most service points can end here.
    if (FrameSampler::frameTimeNs(frames_.framesTaken()) + offsetNs_ > now) {
        return;
    }
    frames_.take(machine, now);
    // No sample the card plays from now on can land earlier than this.
    if (sound_ != nullptr) {
        track_->silenceUntil(videoNs(now - sound_->latency()), soundPending_);
    } else {
        track_->silenceUntil(videoNs(now), soundPending_);
    }
    handFrames();
    handSound();
}

void PageVideo::runChanged(pc::Machine& machine) {
    if (!recording_) {
        return;
    }
    const bool fast = machine.runMode() == pc::RunMode::fastForward;
    if (fast == skipping_) {
        return;
    }
    if (fast) {
        // Takes the frames due up to now, since service takes none while skipping_ is set.
        frames_.take(machine, machine.now());
        handFrames();
        skipStartNs_ = machine.now();
    } else {
        // With an offset of 2 s, a skip from 10 s to 40 s makes it 32 s: both ends fall on 8 s of
        // the video, so no gap is left.
        offsetNs_ += machine.now() - skipStartNs_;
        frames_.setOffset(offsetNs_);
    }
    skipping_ = fast;
}

void PageVideo::atExit(pc::Machine& machine, int) {
    if (recording_ && !skipping_) {
        frames_.takeAtExit(machine);
    }
    stop();
}

void PageVideo::samples(std::span<const uint8_t> data, pc::TimeNs periodNs) {
    if (!recording_ || skipping_ || data.empty() || periodNs <= 0) {
        return;
    }
    // The samples end where the timeline does now.
    const pc::TimeNs startNs = sound_->endTime() - static_cast<pc::TimeNs>(data.size()) * periodNs;
    // For 100 samples of 50000 ns that end at 20 ms, the start is 15 ms, then moved to the video's
    // time.
    track_->add(data, videoNs(startNs), periodNs, soundPending_);
}

void PageVideo::handFrames() {
    std::deque<FrameSampler::Run>& runs = frames_.runs();
    for (const FrameSampler::Run& run : runs) {
        // A still screen is converted and sent once; later runs with the same id send only their
        // frame numbers. frameMade_ makes the first picture of each recording go out whatever its
        // id.
        const bool fresh = !frameMade_ || run.imageId != frameImageId_;
        if (fresh) {
            frameMaker_.make(*run.image, frame_);
            frameImageId_ = run.imageId;
            frameMade_ = true;
        }
        script::videoFrames(fresh ? std::optional<std::span<const uint8_t>>(frame_) : std::nullopt,
                            run.firstFrame, static_cast<uint32_t>(run.count));
    }
    runs.clear();
}

void PageVideo::handSound() {
    if (!soundPending_.empty()) {
        script::videoSound(soundPending_);
        soundPending_.clear();
    }
}

}  // namespace host
