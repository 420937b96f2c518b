// Building blocks of the music generator: oscillators, envelopes, filters and noise in
// integer arithmetic only, so the piece comes out the same, byte for byte, everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace music {

// Voices run four times oversampled; the master section filters and decimates to 8 kHz.
constexpr int kRenderRateHz = 32000;
constexpr int kOutputRateHz = 8000;
constexpr int kOversampling = kRenderRateHz / kOutputRateHz;
constexpr int kFullScale = 32767;  // samples and gains are Q15

// A phase runs once round the full 32-bit range per cycle.
int sine(uint32_t phase);  // Q15
inline int saw(uint32_t phase) {
    return static_cast<int>(phase >> 16) - 32768;
}
constexpr uint32_t hzToIncrement(int hz) {
    return static_cast<uint32_t>((static_cast<uint64_t>(hz) << 32) / kRenderRateHz);
}
uint32_t noteIncrement(int midiNote);  // equal temperament, A4 = note 69 = 440 Hz
inline int scale(int sample, int gainQ15) {
    return static_cast<int>(int64_t{sample} * gainQ15 >> 15);
}

// xorshift32: white noise and dither from a fixed seed.
class Noise {
  public:
    explicit Noise(uint32_t seed = 2463534242u) : state_(seed) {}
    int next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<int>(state_ >> 16) - 32768;
    }

  private:
    uint32_t state_;
};

// A linear attack, then an exponential fall towards the sustain level, and after release
// towards zero. Time constants are in render samples.
class Envelope {
  public:
    Envelope(int attackSamples, int decayTau, int sustainQ15, int releaseTau)
        : attack_(attackSamples),
          decayTau_(decayTau),
          sustain_(sustainQ15),
          releaseTau_(releaseTau) {}
    void trigger(int velocityQ15);
    void release() { stage_ = Stage::Release; }
    void setDecay(int decayTau) { decayTau_ = decayTau; }
    int next();  // Q15

  private:
    enum class Stage { Idle, Attack, Decay, Release };
    int attack_;
    int decayTau_;
    int sustain_;
    int releaseTau_;
    int64_t peakQ30_ = 0;
    int64_t levelQ30_ = 0;
    Stage stage_ = Stage::Idle;
};

// Chamberlin state-variable filter; the state keeps 8 extra bits against rounding noise.
class Svf {
  public:
    Svf(int cutoffHz, int dampingQ15) : damping_(dampingQ15) { setCutoff(cutoffHz); }
    void setCutoff(int hz);
    void process(int x);
    int low() const { return static_cast<int>(low_ >> 8); }
    int band() const { return static_cast<int>(band_ >> 8); }
    int high() const { return static_cast<int>(high_ >> 8); }

  private:
    int64_t f_ = 0;  // 2 sin(pi fc / fs), Q15
    int64_t damping_;
    int64_t low_ = 0;
    int64_t band_ = 0;
    int64_t high_ = 0;
};

class OnePole {
  public:
    explicit OnePole(int cutoffHz);
    int process(int x);

  private:
    int64_t k_ = 0;  // Q16
    int64_t y_ = 0;  // Q8
};

// A feedback delay whose repeats grow darker; returns the delayed signal only.
class Echo {
  public:
    Echo(int delaySamples, int feedbackQ15, int dampingHz)
        : buffer_(delaySamples, 0), feedback_(feedbackQ15), damping_(dampingHz) {}
    int process(int input);

  private:
    std::vector<int> buffer_;
    int feedback_;
    OnePole damping_;
    size_t position_ = 0;
};

// Low-pass at 3.5 kHz (windowed sinc) and keeps every fourth sample.
std::vector<int> decimate(const std::vector<int>& render);

}  // namespace music
