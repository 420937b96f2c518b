/*
 * Gathers samples into a pending run and hands it to the listeners on a flush. beginBlock settles
 * the period before play adds samples, and play moves the timeline's end on by it. A change of
 * period, a pause, a reset, muting and a listener's removal flush first, so a run keeps one rate
 * and its place before the pause.
 */
#include "platform/pc/sound_output.h"

#include <algorithm>

#include "platform/pc/machine.h"

namespace pc {

SoundOutput::SoundOutput(MachineStats* stats, TimeNs latencyNs)
    : stats_(stats), latencyNs_(latencyNs) {}

void SoundOutput::addListener(SoundListener* listener) {
    listeners_.push_back(listener);
}

void SoundOutput::removeListener(SoundListener* listener) {
    flush();
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

TimeNs SoundOutput::beginBlock(TimeNs now, TimeNs periodNs) {
    ++blocks_;
    if (stats_ != nullptr) {
        ++stats_->audioBlocks;
    }
    blockInFlight_ = true;
    if (!started_) {
        periodNs_ = periodNs;
        return now;
    }
    if (periodNs != periodNs_) {
        switchPeriod(periodNs);
    }
    // With 100 ms of latency and a timeline ending at 500 ms, a block begun at 600 ms starts at
    // 500, one begun at 601 starts at 601.
    return now <= endNs_ + latencyNs_ ? endNs_ : now;
}

void SoundOutput::play(TimeNs time, uint8_t sample) {
    if (!started_) {
        started_ = true;
        endNs_ = time;
    } else if (time > endNs_ + latencyNs_) {
        const uint64_t pauseSamples =
            periodNs_ > 0 ? static_cast<uint64_t>((time - endNs_) / periodNs_) : 0;
        // After a reset nothing is expected, so the pause is still reported but not counted as a
        // gap.
        if (expecting_) {
            ++gaps_;
            lateSamples_ += pauseSamples;
            if (stats_ != nullptr) {
                ++stats_->audioGaps;
                stats_->audioLateSamples += pauseSamples;
            }
        }
        notePause(pauseSamples);
        endNs_ = time;
    }
    pending_.push_back(sample);
    // Advances by the period whatever time says, so a sample late within the latency leaves no
    // hole.
    endNs_ += periodNs_;
    ++samplesPlayed_;
    expecting_ = true;
}

void SoundOutput::reset() {
    flush();
    expecting_ = false;
    blockInFlight_ = false;
}

void SoundOutput::flush() {
    if (pending_.empty()) {
        return;
    }
    if (!muted_) {
        for (SoundListener* listener : listeners_) {
            listener->samples(pending_, periodNs_);
        }
    }
    pending_.clear();
}

void SoundOutput::setMuted(bool muted) {
    // Flushed under the old setting: samples from before muting are still heard, those from while
    // muted are dropped.
    flush();
    muted_ = muted;
}

void SoundOutput::saveState(StateWriter& out) const {
    out.putVector(pending_);
    out.put(periodNs_);
    out.put(endNs_);
    out.put(started_);
    out.put(expecting_);
    out.put(blockInFlight_);
    out.put(blocks_);
    out.put(gaps_);
    out.put(lateSamples_);
    out.put(samplesPlayed_);
}

void SoundOutput::restoreState(StateReader& in) {
    // Replaces the pending samples without a flush; listeners and muting stay as they are.
    in.getVector(pending_);
    in.get(periodNs_);
    in.get(endNs_);
    in.get(started_);
    in.get(expecting_);
    in.get(blockInFlight_);
    in.get(blocks_);
    in.get(gaps_);
    in.get(lateSamples_);
    in.get(samplesPlayed_);
}

bool SoundOutput::active(TimeNs now) const {
    return blockInFlight_ || (started_ && now <= endNs_ + latencyNs_);
}

void SoundOutput::switchPeriod(TimeNs periodNs) {
    flush();
    periodNs_ = periodNs;
}

void SoundOutput::notePause(uint64_t count) {
    flush();
    if (count == 0 || muted_) {
        return;
    }
    for (SoundListener* listener : listeners_) {
        listener->pause(count, periodNs_);
    }
}

}  // namespace pc
