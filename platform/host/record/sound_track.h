// The recording's sound: the card's output timeline laid on a grid of fixed-rate samples
// from machine time 0, with silence wherever the card played nothing, so sound and
// pictures stay in step however the card paused. At the card's own rate it is the card's
// samples unchanged; samples at another rate (a program that changes its rate) are taken
// by nearest neighbour.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/pc/machine_time.h"

namespace host {

class SoundTrack {
  public:
    explicit SoundTrack(pc::TimeNs periodNs) : periodNs_(periodNs) {}

    // Samples of the card's timeline, one every periodNs from startNs; appends the track's
    // samples that they fill (and the silence before them) to out.
    void add(std::span<const uint8_t> data, pc::TimeNs startNs, pc::TimeNs periodNs,
             std::vector<uint8_t>& out);
    // Silence up to t, where no more of the card's samples can arrive.
    void silenceUntil(pc::TimeNs t, std::vector<uint8_t>& out);

    pc::TimeNs periodNs() const { return periodNs_; }
    // A track that begins at machine time t (a recording from a moment): its first sample
    // is the grid's first at or after t, as in the track of the whole run.
    void beginAt(pc::TimeNs t) {
        written_ = static_cast<uint64_t>((t + periodNs_ - 1) / periodNs_);
    }
    // The time after the last sample given out.
    pc::TimeNs endNs() const { return static_cast<pc::TimeNs>(written_) * periodNs_; }
    uint64_t samplesWritten() const { return written_; }

  private:
    pc::TimeNs periodNs_;
    uint64_t written_ = 0;
};

}  // namespace host
