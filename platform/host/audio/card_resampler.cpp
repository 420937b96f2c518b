#include "platform/host/audio/card_resampler.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace host {

namespace {

constexpr std::size_t chunkFrames = 4096;

int16_t toSample16(float value) {
    const float scaled = std::nearbyint(value * 32768.0f);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

}  // namespace

CardResampler::CardResampler(int outputRateHz) : outputRateHz_(outputRateHz) {
    int error = 0;
    // The fastest sinc keeps 80% of the band: 3.2 kHz of the card's 8 kHz, where the music
    // has already rolled off, at a third of the medium converter's cost.
    state_ = src_new(SRC_SINC_FASTEST, 1, &error);
    if (state_ == nullptr) {
        throw std::runtime_error(std::string("sample rate converter: ") + src_strerror(error));
    }
}

CardResampler::~CardResampler() {
    src_delete(state_);
}

void CardResampler::convert(std::span<const uint8_t> card, pc::TimeNs periodNs,
                            std::vector<int16_t>& out) {
    if (card.empty() || periodNs <= 0) {
        return;
    }
    if (periodNs != periodNs_) {
        periodNs_ = periodNs;
        ratio_ = static_cast<double>(outputRateHz_) * static_cast<double>(periodNs) /
                 static_cast<double>(pc::nsPerSecond);
        // A new rate takes effect at once instead of gliding over from the old one.
        src_set_ratio(state_, ratio_ * correction_);
    }
    input_.resize(card.size());
    std::transform(card.begin(), card.end(), input_.begin(),
                   [](uint8_t s) { return static_cast<float>(int{s} - 128) / 128.0f; });
    holding_ = true;
    run(false, out);
}

void CardResampler::drain(std::vector<int16_t>& out) {
    if (!holding_) {
        return;
    }
    input_.clear();
    run(true, out);
    src_reset(state_);
    holding_ = false;
}

void CardResampler::run(bool endOfInput, std::vector<int16_t>& out) {
    SRC_DATA data{};
    // libsamplerate glides from the last ratio to this one over the call's output.
    data.src_ratio = ratio_ * correction_;
    data.end_of_input = endOfInput ? 1 : 0;
    std::size_t used = 0;
    output_.resize(chunkFrames);
    for (;;) {
        data.data_in = input_.data() + used;
        data.input_frames = static_cast<long>(input_.size() - used);
        data.data_out = output_.data();
        data.output_frames = static_cast<long>(output_.size());
        if (src_process(state_, &data) != 0) {
            return;
        }
        used += static_cast<std::size_t>(data.input_frames_used);
        for (long i = 0; i < data.output_frames_gen; ++i) {
            out.push_back(toSample16(output_[static_cast<std::size_t>(i)]));
        }
        if (data.output_frames_gen == 0 && used >= input_.size()) {
            return;
        }
    }
}

}  // namespace host
