// The sound card's output: one continuous timeline of 8-bit unsigned mono samples at the
// card's rate. The interrupt handler that starts the next block runs only at service
// points, a little after the card asked for it; a block that starts while the previous
// one is still inside the output latency therefore continues the timeline where it ends
// (the card catches up on the samples it owes), so consecutive blocks join without a
// click and the long-term rate stays exact. Listeners (the SDL audio output, the WAV
// capture) get the timeline on the machine's thread as it grows.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/pc/machine_time.h"
#include "platform/pc/state_bytes.h"

namespace pc {

struct MachineStats;

class SoundListener {
  public:
    virtual ~SoundListener() = default;
    // The next samples of the timeline, in order; each lasts periodNs of machine time.
    virtual void samples(std::span<const uint8_t> data, TimeNs periodNs) = 0;
    // The timeline paused for count sample periods (the card was idle or stalled longer
    // than the latency). A capture in machine time writes silence; a live output lets
    // its buffer run out instead.
    virtual void pause(uint64_t count, TimeNs periodNs) = 0;
};

class SoundOutput {
  public:
    static constexpr TimeNs defaultLatencyNs = 100 * nsPerMs;
    static constexpr uint8_t silence = 0x80;

    // stats, when given, counts blocks and gaps along with this object.
    explicit SoundOutput(MachineStats* stats = nullptr, TimeNs latencyNs = defaultLatencyNs);

    void addListener(SoundListener* listener);
    void removeListener(SoundListener* listener);

    // ---- The card's side ------------------------------------------------------------
    // A block of samples, one every periodNs, is started at machine time now. Gives the
    // timeline time of its first sample: the end of the timeline when that lies at most
    // the latency back (the block continues the one before), otherwise now.
    TimeNs beginBlock(TimeNs now, TimeNs periodNs);
    // The next sample, due on the card's own schedule at time. A sample due later than
    // the latency after the timeline's end starts it anew (a pause; a gap if a block was
    // expected); otherwise it joins the timeline's end.
    void play(TimeNs time, uint8_t sample);
    // The block in flight stopped feeding samples: it ended, or was halted or stalled.
    void endBlock() { blockInFlight_ = false; }
    // The card was reset: nothing it played before is expected to continue.
    void reset();
    // Hands the samples played since the last flush to the listeners.
    void flush();

    // ---- For frontends --------------------------------------------------------------
    // Whether more samples may still join the timeline without a pause: a block is in
    // flight, or the timeline ended less than the latency ago.
    bool active(TimeNs now) const;
    TimeNs endTime() const { return endNs_; }
    // The period of the card's last samples; 0 before it played any.
    TimeNs periodNs() const { return periodNs_; }
    TimeNs latency() const { return latencyNs_; }
    uint64_t blocks() const { return blocks_; }
    uint64_t gaps() const { return gaps_; }
    // The sample periods of the pauses that were gaps: how late the music came.
    uint64_t lateSamples() const { return lateSamples_; }
    uint64_t samplesPlayed() const { return samplesPlayed_; }

    // ---- Moments (moments.h) --------------------------------------------------------
    // While muted (a seek runs the machine unseen) the listeners hear nothing: the
    // timeline goes on as ever, its samples are dropped.
    void setMuted(bool muted);
    // The timeline and its counts, the samples not yet handed on among them.
    void saveState(StateWriter& out) const;
    void restoreState(StateReader& in);

  private:
    void switchPeriod(TimeNs periodNs);
    void notePause(uint64_t count);

    MachineStats* stats_ = nullptr;
    TimeNs latencyNs_ = defaultLatencyNs;
    std::vector<SoundListener*> listeners_;
    bool muted_ = false;
    std::vector<uint8_t> pending_;
    TimeNs periodNs_ = 0;
    TimeNs endNs_ = 0;  // where the timeline ends: the time after its last sample
    bool started_ = false;
    bool expecting_ = false;  // the card played since its last reset
    bool blockInFlight_ = false;
    uint64_t blocks_ = 0;
    uint64_t gaps_ = 0;
    uint64_t lateSamples_ = 0;
    uint64_t samplesPlayed_ = 0;
};

}  // namespace pc
