#include "platform/host/record/frame_sampler.h"

#include <algorithm>

#include "platform/host/record/recording_format.h"

namespace host {

namespace {

// How long a recording shows the screen a run ended on: a line of text read at a glance,
// and a player that stops on the last frame keeps showing it anyway.
constexpr pc::TimeNs endScreenNs = pc::nsPerSecond;

}  // namespace

pc::TimeNs FrameSampler::frameTimeNs(uint64_t frame) {
    return static_cast<pc::TimeNs>(frame) * pc::nsPerSecond / VideoFormat::framesPerSecond;
}

void FrameSampler::setOffset(pc::TimeNs offsetNs) {
    offsetNs_ = offsetNs;
    previous_.reset();
}

void FrameSampler::skipTo(uint64_t frame) {
    runs_.clear();
    framesTaken_ = std::max(framesTaken_, frame);
}

void FrameSampler::take(pc::Machine& machine, pc::TimeNs upTo) {
    pc::RetraceLatch& display = machine.display();
    display.watchIndexed(machine.now());
    while (offsetNs_ + frameTimeNs(framesTaken_) <= upTo) {
        // A retrace that began since the last take shows what the display latched now; one
        // before it, what was latched then.
        const pc::TimeNs retraceNs =
            machine.vga().lastRetraceStart(offsetNs_ + frameTimeNs(framesTaken_));
        const bool latchedNow = !previous_ || retraceNs > previousRetraceNs_;
        const std::shared_ptr<const pc::IndexedImage>& picture =
            latchedNow ? display.indexedPicture() : previous_;
        const uint64_t pictureNumber = latchedNow ? display.pictureNumber() : previousNumber_;
        if (runs_.empty() || runs_.back().imageId != pictureNumber) {
            runs_.push_back({picture, pictureNumber, framesTaken_, 0});
        }
        ++runs_.back().count;
        ++framesTaken_;
    }
    previous_ = display.indexedPicture();
    previousNumber_ = display.pictureNumber();
    previousRetraceNs_ = display.retraceStartNs();
}

void FrameSampler::takeAtExit(pc::Machine& machine) {
    machine.display().atServicePoint(machine.now());
    take(machine, machine.now());
    if (machine.endedOnMessage()) {
        machine.latchEndScreen();
        take(machine, machine.now() + endScreenNs);
    }
}

}  // namespace host
