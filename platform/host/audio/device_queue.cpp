/*
 * The machine's thread decides in queue() what enters the ring and the device's thread decides in
 * take() when to play it, both from the ring's level; beyond the ring they share only atomics and
 * the fixed thresholds.
 */
#include "platform/host/audio/device_queue.h"

#include <algorithm>

namespace host {

DeviceQueue::DeviceQueue(std::size_t capacityFrames, std::size_t targetFrames,
                         std::size_t slackFrames)
    : ring_(capacityFrames), targetFrames_(targetFrames), slackFrames_(slackFrames) {}

void DeviceQueue::queue(const int16_t* frames, std::size_t count, std::size_t aheadFrames) {
    if (count == 0) {
        return;
    }
    const std::size_t level = ring_.size();
    const std::size_t inStep = targetFrames_ + aheadFrames;
    // Two thresholds avoid chopping: with target and slack 7200 and nothing ahead, leaving out
    // starts above 14400 and lasts until 7200.
    if (catchingUp_ && level <= inStep) {
        catchingUp_ = false;
    } else if (!catchingUp_ && level > inStep + slackFrames_) {
        catchingUp_ = true;
    }
    const std::size_t queued = catchingUp_ ? 0 : ring_.push(frames, count);
    const bool dropped = queued < count;
    if (dropped) {
        dropped_.fetch_add(count - queued, std::memory_order_relaxed);
        dropStretches_ += dropping_ ? 0 : 1;
    }
    dropping_ = dropped;
}

void DeviceQueue::take(int16_t* out, std::size_t count) {
    const bool soundComing = soundComing_.load(std::memory_order_acquire);
    if (!playing_) {
        const std::size_t level = ring_.size();
        // A tail shorter than the target would otherwise never play once no more sound is coming.
        playing_ = level >= targetFrames_ || (!soundComing && level > 0);
    }
    const std::size_t got = playing_ ? ring_.pop(out, count) : 0;
    if (got < count) {
        std::fill(out + got, out + count, int16_t{0});
        if (playing_ && soundComing) {
            underruns_.fetch_add(1, std::memory_order_relaxed);
            starved_ = true;
        }
        playing_ = false;
    }
    if (!soundComing) {
        starved_ = false;  // the sound ended: the silence is the music's own
    }
    // starved_ outlasts the call, so silent calls while priming again count in full; the first
    // filled one adds 0 and clears it.
    if (starved_) {
        short_.fetch_add(count - got, std::memory_order_relaxed);
        starved_ = !playing_;
    }
}

}  // namespace host
