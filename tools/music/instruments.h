// The band: drums, bass, lead, arpeggio and pad voices. Each gives one Q15 sample per call
// at the render rate; the score triggers them and mixes them.
#pragma once

#include <array>
#include <cstdint>

#include "tools/music/synth.h"

namespace music {

// A sine swept down from 170 to 48 Hz, driven a little into clipping for punch.
class Kick {
  public:
    void trigger(int velocityQ15);
    int next();

  private:
    uint32_t phase_ = 0;
    int64_t sweep_ = 0;  // increment above the resting pitch
    Envelope amp_{0, 4000, 0, 1};
};

// Band-passed noise over a short low thump.
class Snare {
  public:
    void trigger(int velocityQ15);
    int next();

  private:
    uint32_t phase_ = 0;
    Envelope body_{0, 1400, 0, 1};
    Envelope rattle_{0, 2600, 0, 1};
    Svf filter_{1700, 26000};
    Noise noise_;
};

// High-passed noise; the decay sets closed hat, open hat or crash.
class Cymbal {
  public:
    Cymbal(int cutoffHz, uint32_t seed);
    void trigger(int velocityQ15, int decaySamples);
    int next();

  private:
    Envelope amp_{0, 1, 0, 1};
    Svf filter_;
    Noise noise_;
};

// Noise through a band-pass that opens and swells over a set time, into the next section.
class Riser {
  public:
    void start(int lengthSamples) {
        length_ = lengthSamples;
        age_ = 0;
    }
    int next();

  private:
    int length_ = 0;
    int age_ = 0;
    Svf filter_{300, 12000};
    Noise noise_;
};

// Two detuned saws into a resonant low-pass with a snappy filter envelope.
class Bass {
  public:
    void play(int midiNote, int gateSamples, int velocityQ15);
    void setTone(int cutoffHz, int sweepHz) {
        cutoffHz_ = cutoffHz;
        sweepHz_ = sweepHz;
    }
    int next();

  private:
    std::array<uint32_t, 2> phase_{};
    uint32_t increment_ = 0;
    int gate_ = 0;
    int cutoffHz_ = 300;
    int sweepHz_ = 0;
    Envelope amp_{60, 3000, 22000, 250};
    Envelope sweep_{0, 1800, 0, 1};
    Svf filter_{300, 14000};
};

// A gliding pulse wave with delayed vibrato and a slowly moving pulse width.
class Lead {
  public:
    void play(int midiNote, int gateSamples);
    int next();

  private:
    uint32_t phase_ = 0;
    int64_t increment_ = 0;
    int64_t target_ = 0;
    uint32_t vibratoPhase_ = 0;
    uint32_t widthPhase_ = 0;
    int age_ = 0;
    int gate_ = 0;
    Envelope amp_{120, 9000, 20000, 1400};
    Svf filter_{2200, 30000};
};

// A short saw pluck for the arpeggio.
class Pluck {
  public:
    void play(int midiNote, int velocityQ15);
    int next();

  private:
    uint32_t phase_ = 0;
    uint32_t increment_ = 0;
    Envelope amp_{30, 2600, 0, 1};
    Envelope sweep_{0, 1300, 0, 1};
    Svf filter_{800, 24000};
};

// Three chord notes, two saws each, slow to swell and to fade.
class Pad {
  public:
    void setChord(const std::array<int, 3>& midiNotes);
    void hold() { amp_.trigger(kFullScale); }
    void release() { amp_.release(); }
    int next();

  private:
    // Spread start phases, or the six saws would begin with one big spike.
    std::array<uint32_t, 6> phase_{0u,          0x2aaaaaaau, 0x55555555u,
                                   0x80000000u, 0xaaaaaaaau, 0xd5555555u};
    std::array<uint32_t, 6> increment_{};
    Envelope amp_{12000, 1, kFullScale, 9000};
    Svf filter_{1000, 40000};
};

}  // namespace music
