// The card's 8-bit unsigned samples widened to signed 16-bit and converted from the card's
// rate to an output rate with a band-limited windowed-sinc converter (libsamplerate), so
// that nothing of the images above the card's Nyquist frequency reaches the speakers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/pc/machine_time.h"

struct SRC_STATE_tag;

namespace host {

class CardResampler {
  public:
    explicit CardResampler(int outputRateHz);
    ~CardResampler();
    CardResampler(const CardResampler&) = delete;
    CardResampler& operator=(const CardResampler&) = delete;

    // Appends the output for card samples of periodNs each to out.
    void convert(std::span<const uint8_t> card, pc::TimeNs periodNs, std::vector<int16_t>& out);
    // Appends what the filter still holds (the end of a stretch of sound) and starts anew.
    void drain(std::vector<int16_t>& out);
    // Makes the output run factor times as long as the input, to follow an output device
    // whose clock drifts against the machine's (factor close to 1).
    void setDriftCorrection(double factor) { correction_ = factor; }
    int outputRateHz() const { return outputRateHz_; }

  private:
    void run(bool endOfInput, std::vector<int16_t>& out);

    int outputRateHz_ = 0;
    SRC_STATE_tag* state_ = nullptr;
    double ratio_ = 1.0;
    double correction_ = 1.0;
    pc::TimeNs periodNs_ = 0;
    bool holding_ = false;
    std::vector<float> input_;
    std::vector<float> output_;
};

}  // namespace host
