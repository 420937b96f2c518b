// The page's video: while the visitor records, every picture the display shows at 70
// frames a second of machine time (frame_sampler.h: still screens too, from the moment the
// recording starts), scaled to --record's one 4:3 size in its 4:2:0 pixels, and the card's
// sound laid on the same time (sound_track.h), handed to the page's script, which encodes
// and writes them as WebM. So the video does not depend on how often the page paints, and
// holds what --record would. Paused, machine time stands and the video with it; a
// fast-forwarded stretch is left out (the sound is silent there too, as in the page). When
// nothing is recorded it costs a test at each service point.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "platform/host/record/frame_sampler.h"
#include "platform/host/record/sound_track.h"
#include "platform/host/record/video_frames.h"
#include "platform/pc/machine.h"
#include "platform/pc/sound_output.h"

namespace host {

class PageVideo : public pc::Frontend, public pc::SoundListener {
  public:
    // sound: the card's output, or nothing for a machine without a card (a silent track).
    PageVideo(pc::Machine& machine, pc::SoundOutput* sound);
    ~PageVideo() override;
    PageVideo(const PageVideo&) = delete;
    PageVideo& operator=(const PageVideo&) = delete;

    // Asked by the page between two service points: starts the recording and gives its sound
    // track's rate (the card's, or a silent track's before it played), or ends it (the page
    // is told when it has all of it).
    uint32_t start();
    void stop();
    bool recording() const { return recording_; }

    void service(pc::Machine& machine) override;
    void runChanged(pc::Machine& machine) override;
    void atExit(pc::Machine& machine, int status) override;

    void samples(std::span<const uint8_t> data, pc::TimeNs periodNs) override;
    // The samples after a pause carry their own place in time; the track fills the gap.
    void pause(uint64_t, pc::TimeNs) override {}

  private:
    // A time of the machine's on the video's time, which leaves out what was skipped.
    pc::TimeNs videoNs(pc::TimeNs machineNs) const { return machineNs - offsetNs_; }
    void handFrames();
    void handSound();

    pc::Machine& machine_;
    pc::SoundOutput* sound_ = nullptr;
    bool recording_ = false;
    bool skipping_ = false;  // in a fast-forward
    pc::TimeNs skipStartNs_ = 0;
    pc::TimeNs offsetNs_ = 0;  // machine time = video time + offset
    FrameSampler frames_;
    VideoFrameMaker frameMaker_;
    std::vector<uint8_t> frame_;
    uint64_t frameImageId_ = 0;  // the picture frame_ holds
    bool frameMade_ = false;
    std::optional<SoundTrack> track_;
    std::vector<uint8_t> soundPending_;
};

}  // namespace host
