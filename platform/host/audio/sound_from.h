// The card's timeline from a moment on, for a capture that begins there (--audio-out with
// --start-at): nothing before begin(), then the samples whose time on the timeline is at or
// after it, and the pauses that follow.
#pragma once

#include "platform/pc/sound_output.h"

namespace host {

class SoundFrom : public pc::SoundListener {
  public:
    SoundFrom(pc::SoundListener& to, const pc::SoundOutput& output) : to_(to), output_(output) {}
    void begin(pc::TimeNs fromNs) {
        begun_ = true;
        fromNs_ = fromNs;
    }
    void samples(std::span<const uint8_t> data, pc::TimeNs periodNs) override {
        if (!begun_ || periodNs <= 0) {
            return;
        }
        // The samples end where the timeline does now.
        const pc::TimeNs startNs =
            output_.endTime() - static_cast<pc::TimeNs>(data.size()) * periodNs;
        std::size_t skip = 0;
        if (startNs < fromNs_) {
            skip = static_cast<std::size_t>((fromNs_ - startNs + periodNs - 1) / periodNs);
        }
        if (skip < data.size()) {
            to_.samples(data.subspan(skip), periodNs);
        }
    }
    void pause(uint64_t count, pc::TimeNs periodNs) override {
        if (begun_) {
            to_.pause(count, periodNs);
        }
    }

  private:
    pc::SoundListener& to_;
    const pc::SoundOutput& output_;
    bool begun_ = false;
    pc::TimeNs fromNs_ = 0;
};

}  // namespace host
