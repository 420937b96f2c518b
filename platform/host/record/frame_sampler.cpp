#include "platform/host/record/frame_sampler.h"

#include "platform/host/record/recording_format.h"

namespace host {

pc::TimeNs FrameSampler::frameTimeNs(uint64_t frame) {
    return static_cast<pc::TimeNs>(frame) * pc::nsPerSecond / VideoFormat::framesPerSecond;
}

void FrameSampler::setOffset(pc::TimeNs offsetNs) {
    offsetNs_ = offsetNs;
    previous_.reset();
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

}  // namespace host
