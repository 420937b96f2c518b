#include "tools/music/master.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "tools/music/score.h"
#include "tools/music/synth.h"

namespace music {
namespace {

constexpr int kPeakLevel = 118;  // of the 127 steps either side of 128
constexpr int kFadeInSamples = kOutputRateHz / 20;
constexpr int kFadeOutSamples = kOutputRateHz * 3;
constexpr int kSilenceSamples = kOutputRateHz / 10;  // the file ends on true silence
constexpr int kDcBlockQ15 = 32252;                   // a 20 Hz high-pass at 8 kHz

// Drives the mix so its highest peak reaches twice full scale, through u (27 + u^2) / (27 + 9u^2),
// a rational tanh: the rare peaks where kick, bass and lead meet are rounded off instead of
// setting the level of the whole piece. Before decimation, so the new overtones are filtered.
void softClip(std::vector<int>& mix) {
    int64_t peak = 1;
    for (const int sample : mix) {
        peak = std::max<int64_t>(peak, std::abs(sample));
    }
    constexpr int64_t kDrive = 2 * kFullScale;
    constexpr int64_t k27 = 27 * int64_t{kFullScale} * kFullScale;
    for (int& sample : mix) {
        const int64_t u = sample * kDrive / peak;
        sample = static_cast<int>(u * (k27 + u * u) / (k27 + 9 * u * u));
    }
}

// A one-pole high-pass, so the signal sits around 128.
void removeDc(std::vector<int>& samples) {
    int previous = 0;
    int64_t yQ8 = 0;
    for (int& sample : samples) {
        yQ8 = (int64_t{sample - previous} << 8) + (yQ8 * kDcBlockQ15 >> 15);
        previous = sample;
        sample = static_cast<int>(yQ8 >> 8);
    }
}

// Q15 gain of the fades at output sample i of n.
int masterGain(size_t i, size_t n) {
    if (i < kFadeInSamples) {
        return static_cast<int>(i * kFullScale / kFadeInSamples);
    }
    const size_t end = n - kSilenceSamples;
    if (i >= end) {
        return 0;
    }
    if (end - i < kFadeOutSamples) {
        const auto t = static_cast<int>((end - i) * kFullScale / kFadeOutSamples);
        return scale(t, t);
    }
    return kFullScale;
}

std::array<uint8_t, kWavHeaderBytes> wavHeader(uint32_t dataBytes) {
    std::array<uint8_t, kWavHeaderBytes> header{};
    const auto text = [&](size_t at, std::string_view chars) {
        std::copy(chars.begin(), chars.end(), header.begin() + at);
    };
    const auto number = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            header[at + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    };
    text(0, "RIFF");
    number(4, 36 + dataBytes, 4);
    text(8, "WAVEfmt ");
    number(16, 16, 4);  // format chunk size
    number(20, 1, 2);   // PCM
    number(22, 1, 2);   // mono
    number(24, kOutputRateHz, 4);
    number(28, kOutputRateHz, 4);  // bytes per second
    number(32, 1, 2);              // bytes per sample frame
    number(34, 8, 2);              // bits per sample
    text(36, "data");
    number(40, dataBytes, 4);
    return header;
}

}  // namespace

std::vector<uint8_t> makeMusicWav() {
    std::vector<int> render = renderScore();
    softClip(render);
    std::vector<int> mix = decimate(render);
    removeDc(mix);
    int peak = 1;
    for (const int sample : mix) {
        peak = std::max(peak, std::abs(sample));
    }

    const std::array<uint8_t, kWavHeaderBytes> header =
        wavHeader(static_cast<uint32_t>(mix.size()));
    std::vector<uint8_t> wav(header.begin(), header.end());
    wav.reserve(header.size() + mix.size());

    // Normalise, fade, add triangular dither of one step (it fades too) and quantise.
    Noise dither(0x2545f491u);
    for (size_t i = 0; i < mix.size(); ++i) {
        const int gain = masterGain(i, mix.size());
        const int64_t levelQ8 = int64_t{mix[i]} * kPeakLevel * 256 / peak;
        const int noiseQ8 = (dither.next() >> 8) + (dither.next() >> 8);
        const int64_t sampleQ8 = (levelQ8 * gain >> 15) + scale(noiseQ8, gain);
        wav.push_back(
            static_cast<uint8_t>(std::clamp<int64_t>(128 + ((sampleQ8 + 128) >> 8), 0, 255)));
    }
    return wav;
}

}  // namespace music
