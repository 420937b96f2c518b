// The card's sound on its way to a live audio device, in the device's frames: the machine's
// thread queues, the device's own thread takes, without locks.
//
// In step: a card sample due at machine time T is heard at host time T plus a constant
// delay, the prebuffer (targetFrames). A live run's machine time is kept to the host's
// (host_pacer.h), so this holds while the device takes frames as fast as the card makes
// them. A
// device whose clock drifts a little is followed by resampling (the level steers the
// drift correction); when it falls further behind (a driver that sleeps too long, a busy
// host) the queue would grow without bound and the sound would trail the picture by
// seconds. Instead, once the level passes targetFrames + slackFrames the newest sound is
// left out until the level is back at targetFrames: one jump ahead, counted as dropped
// frames. Sound handed over before it is due (its timeline ahead of the machine's clock)
// is not late: that many frames more may wait. What does not fit the ring is dropped and
// counted too; each stretch of dropped frames is one break in the sound. A device that
// runs dry while sound is due plays silence, counted as short frames, and primes again
// before it goes on. Whoever runs the machine ahead of real time (fast-forward) or stops
// it mutes what it queues and lets the queue drain (soundComing false): that is no
// underrun, and the device primes afresh when sound comes again.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/host/audio/sample_ring.h"

namespace host {

class DeviceQueue {
  public:
    DeviceQueue(std::size_t capacityFrames, std::size_t targetFrames, std::size_t slackFrames);

    // ---- The machine's thread -----------------------------------------------------------
    // Queues count frames, or leaves them out (counted) to stay in step; aheadFrames is
    // how far the end of this sound lies ahead of the machine's clock.
    void queue(const int16_t* frames, std::size_t count, std::size_t aheadFrames = 0);
    // Whether the card has more sound on its way; false lets the device play out what is
    // queued without counting the end as an underrun.
    void setSoundComing(bool coming) { soundComing_.store(coming, std::memory_order_release); }
    std::size_t level() const { return ring_.size(); }
    std::size_t targetFrames() const { return targetFrames_; }
    std::size_t capacityFrames() const { return ring_.capacity(); }

    // ---- The device's thread ------------------------------------------------------------
    // Fills out with count frames: queued sound once primed, silence otherwise.
    void take(int16_t* out, std::size_t count);

    // ---- Either thread: what was lost since the last call -------------------------------
    uint64_t takeDroppedFrames() { return dropped_.exchange(0, std::memory_order_relaxed); }
    uint64_t takeShortFrames() { return short_.exchange(0, std::memory_order_relaxed); }
    uint64_t takeUnderruns() { return underruns_.exchange(0, std::memory_order_relaxed); }
    // Stretches of dropped frames: breaks in the sound. The machine's thread only.
    uint64_t takeDropStretches() { return std::exchange(dropStretches_, 0); }

  private:
    SampleRing<int16_t> ring_;
    std::size_t targetFrames_ = 0;
    std::size_t slackFrames_ = 0;
    std::atomic<bool> soundComing_{false};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> short_{0};
    std::atomic<uint64_t> underruns_{0};
    uint64_t dropStretches_ = 0;  // the machine's thread's own, as the next two
    bool catchingUp_ = false;     // leaving sound out to get back in step
    bool dropping_ = false;       // the last frames handed over were dropped
    bool playing_ = false;        // the device thread's own: primed and playing
    bool starved_ = false;        // the device thread's own: ran dry while sound was due
};

}  // namespace host
