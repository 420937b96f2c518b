/*
 * Implements the integer oscillator, envelope, filter and echo steps that voices call once per
 * render sample, plus the final reduction to the output rate. Phases use the full 32-bit range and
 * wrap by themselves, and samples are Q15 with extra bits kept in the running state. Since state
 * advances per call, the number of calls is the only clock these classes have. decimate instead
 * works on the whole finished render.
 */
#include "tools/music/synth.h"

#include <algorithm>
#include <array>

namespace music {
namespace {

constexpr int kSineBits = 12;
constexpr int kSineSize = 1 << kSineBits;
constexpr int64_t kOneQ30 = int64_t{1} << 30;
constexpr int64_t kHalfPiQ30 = 1686629713;    // pi / 2
constexpr int64_t kSemitoneQ30 = 1137589835;  // 2^(1/12)
constexpr int64_t kPiNumerator = 355;         // pi ~ 355/113, ample for filter tuning
constexpr int64_t kPiDenominator = 113;

// sin x for 0 <= x <= pi/2: the Taylor series to x^11, nested, in Q30.
int64_t quarterSineQ30(int64_t xQ30) {
    const int64_t x2 = xQ30 * xQ30 >> 30;
    int64_t t = kOneQ30;
    // Works from the innermost term outwards, dividing by 110, 72, 42, 20 and 6, which builds the
    // factorials without ever forming them.
    for (int64_t k = 11; k >= 3; k -= 2) {
        t = kOneQ30 - (x2 * t >> 30) / ((k - 1) * k);
    }
    return xQ30 * t >> 30;
}

// Computes only the first quarter wave and mirrors it into the other three, so the halves match
// exactly. The modulo folds index 4096 back to 0 when i is 0. The table is built on first use.
const std::array<int16_t, kSineSize>& sineTable() {
    static const std::array<int16_t, kSineSize> table = [] {
        std::array<int16_t, kSineSize> t{};
        constexpr int quarter = kSineSize / 4;
        for (int i = 0; i <= quarter; ++i) {
            const int64_t s = quarterSineQ30(kHalfPiQ30 * i / quarter);
            const auto v = static_cast<int16_t>((s * kFullScale + kOneQ30 / 2) >> 30);
            t[i] = v;
            t[kSineSize / 2 - i] = v;
            t[(kSineSize / 2 + i) % kSineSize] = static_cast<int16_t>(-v);
            t[(kSineSize - i) % kSineSize] = static_cast<int16_t>(-v);
        }
        return t;
    }();
    return table;
}

}  // namespace

int sine(uint32_t phase) {
    return sineTable()[phase >> (32 - kSineBits)];
}

uint32_t noteIncrement(int midiNote) {
    // 440 Hz with 8 extra bits, then one semitone at a time.
    uint64_t increment = (uint64_t{440} << 40) / kRenderRateHz;
    for (int n = midiNote; n > 69; --n) {
        increment = increment * kSemitoneQ30 >> 30;
    }
    for (int n = midiNote; n < 69; ++n) {
        increment = (increment << 30) / kSemitoneQ30;
    }
    return static_cast<uint32_t>(increment >> 8);
}

// With an attack, the level is left where it is and next moves it; without one, it jumps straight
// to the peak. That also keeps next from dividing by an attack of 0.
void Envelope::trigger(int velocityQ15) {
    peakQ30_ = int64_t{velocityQ15} << 15;
    stage_ = Stage::Attack;
    if (attack_ == 0) {
        levelQ30_ = peakQ30_;
        stage_ = Stage::Decay;
    }
}

int Envelope::next() {
    switch (stage_) {
        case Stage::Idle:
            break;
        case Stage::Attack:
            // Rises from wherever a retrigger caught it, so notes join without a click.
            levelQ30_ += peakQ30_ / attack_;
            if (levelQ30_ >= peakQ30_) {
                levelQ30_ = peakQ30_;
                stage_ = Stage::Decay;
            }
            break;
        case Stage::Decay:
            // Covers 1/decayTau_ of the remaining distance per sample, so the time constant must
            // not be 0. Division truncates, so the level stops slightly short of its target.
            levelQ30_ += (peakQ30_ * sustain_ / kFullScale - levelQ30_) / decayTau_;
            break;
        case Stage::Release:
            levelQ30_ -= levelQ30_ / releaseTau_;
            break;
    }
    return static_cast<int>(levelQ30_ >> 15);
}

void Svf::setCutoff(int hz) {
    // Halving the increment turns 2 pi fc / fs into the pi fc / fs that f_ needs. The 20 Hz floor
    // matters: below about 16 Hz the table index would be 0, f_ would be 0 and the filter would
    // stand still.
    f_ = 2 * sine(hzToIncrement(std::clamp(hz, 20, 6000)) / 2);
}

// The order counts: low_ uses the previous band_, high_ the new low_, and band_ the new high_.
void Svf::process(int x) {
    low_ += f_ * band_ >> 15;
    high_ = (int64_t{x} << 8) - low_ - (damping_ * band_ >> 15);
    band_ += f_ * high_ >> 15;
}

// k_ is 2 pi fc / fs in Q16; 1800 Hz gives 23162, about 0.35. The cap at 1.0 makes the output
// follow the input instead of overshooting it.
OnePole::OnePole(int cutoffHz)
    : k_(std::min<int64_t>(
          65536, cutoffHz * 2 * kPiNumerator * 65536 / (kPiDenominator * kRenderRateHz))) {}

int OnePole::process(int x) {
    y_ += ((int64_t{x} << 8) - y_) * k_ >> 16;
    return static_cast<int>(y_ >> 8);
}

int Echo::process(int input) {
    // Reading before writing makes the delay exactly the buffer's length, which must not be 0.
    // Damping sits in the feedback path only, so the first repeat is unfiltered and each later one
    // passes the filter once more.
    const int out = buffer_[position_];
    buffer_[position_] = input + scale(damping_.process(out), feedback_);
    position_ = (position_ + 1) % buffer_.size();
    return out;
}

std::vector<int> decimate(const std::vector<int>& render) {
    // sin(wk)/k under a Hann window 129 taps wide, summing to exactly 1.0 (Q16).
    constexpr int kHalfWidth = 64;
    constexpr int kCutoffHz = 3500;
    std::array<int64_t, 2 * kHalfWidth + 1> taps{};
    const uint32_t w = hzToIncrement(kCutoffHz);
    int64_t sum = 0;
    for (int k = -kHalfWidth; k <= kHalfWidth; ++k) {
        // At k = 0 the quotient is undefined, so its limit, w in radians, is used. For negative k
        // the phase wraps, which gives the negated sine and so a symmetric filter.
        const int64_t sinc = k == 0 ? 2 * kPiNumerator * kCutoffHz * kFullScale * 4096 /
                                          (kPiDenominator * kRenderRateHz)
                                    : int64_t{sine(w * static_cast<uint32_t>(k))} * 4096 / k;
        // k << 25 makes one turn in 128 samples, and the added quarter turn makes the sine a
        // cosine: the window is full at k = 0 and zero at both ends.
        const int64_t window =
            (kFullScale + sine((static_cast<uint32_t>(k) << 25) + (1u << 30))) / 2;
        taps[k + kHalfWidth] = sinc * window >> 15;
        sum += taps[k + kHalfWidth];
    }
    int64_t normalised = 0;
    for (int64_t& tap : taps) {
        tap = (tap * 65536 + sum / 2) / sum;
        normalised += tap;
    }
    // The centre tap absorbs the rounding left over from the others, so a constant input keeps its
    // level.
    taps[kHalfWidth] += 65536 - normalised;

    std::vector<int> out(render.size() / kOversampling);
    for (size_t m = 0; m < out.size(); ++m) {
        int64_t acc = 0;
        for (int j = 0; j < 2 * kHalfWidth + 1; ++j) {
            // The taps are centred on the kept sample, so the filter adds no delay. Positions
            // beyond either end count as zero.
            const auto i = static_cast<int64_t>(m * kOversampling) + j - kHalfWidth;
            if (i >= 0 && i < static_cast<int64_t>(render.size())) {
                acc += taps[j] * render[i];
            }
        }
        out[m] = static_cast<int>(acc >> 16);
    }
    return out;
}

}  // namespace music
