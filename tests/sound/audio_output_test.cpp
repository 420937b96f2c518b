#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <thread>

#include "platform/host/audio/sample_ring.h"
#include "platform/host/audio/wav_writer.h"
#include "tests/support/test_machine.h"
#ifdef TAEDQUEN_HAVE_SDL_AUDIO
#include "platform/host/audio/card_resampler.h"
#endif

namespace {

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t le32(const std::vector<uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(WavWriter, WritesTheCardsSamplesAtItsRateWithPausesAsSilence) {
    testing_support::ScratchFolder folder;
    const auto path = folder.path() / "out.wav";
    std::string whyNot;
    auto wav = host::WavWriter::create(path, whyNot);
    ASSERT_TRUE(wav) << whyNot;
    const std::vector<uint8_t> first{1, 2, 3};
    const std::vector<uint8_t> second{250, 251};
    wav->samples(first, 125 * pc::nsPerUs);
    wav->pause(5000, 125 * pc::nsPerUs);
    wav->samples(second, 125 * pc::nsPerUs);
    ASSERT_TRUE(wav->finish());
    const std::vector<uint8_t> bytes = readFile(path);
    ASSERT_EQ(bytes.size(), 44u + 5005u + 1u) << "an odd data chunk is padded";
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(bytes[20] | bytes[21] << 8, 1);  // PCM
    EXPECT_EQ(bytes[22] | bytes[23] << 8, 1);  // mono
    EXPECT_EQ(le32(bytes, 24), 8000u);         // rate
    EXPECT_EQ(bytes[34] | bytes[35] << 8, 8);  // bits
    EXPECT_EQ(le32(bytes, 40), 5005u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 44, bytes.begin() + 47), first);
    EXPECT_EQ(std::count(bytes.begin() + 47, bytes.begin() + 47 + 5000, uint8_t{0x80}), 5000);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 5047, bytes.begin() + 5049), second);
}

TEST(WavWriter, RateOfTheTimeConstantsPeriods) {
    EXPECT_EQ(host::rateOfPeriod(90 * pc::nsPerUs), 11111u);
    EXPECT_EQ(host::rateOfPeriod(45 * pc::nsPerUs), 22222u);
    EXPECT_EQ(host::rateOfPeriod(250 * pc::nsPerUs), 4000u);
}

TEST(WavWriter, UncreatableFileIsReported) {
    std::string whyNot;
    EXPECT_FALSE(host::WavWriter::create("/nonexistent-folder/out.wav", whyNot));
    EXPECT_NE(whyNot.find("/nonexistent-folder/out.wav"), std::string::npos);
}

TEST(SampleRing, KeepsOrderAcrossThreadsAndDropsWhatDoesNotFit) {
    host::SampleRing<int> ring(4);
    const int some[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ring.push(some, 6), 4u);
    int out[6] = {};
    EXPECT_EQ(ring.pop(out, 6), 4u);
    EXPECT_EQ(out[3], 4);

    host::SampleRing<int> shared(64);
    constexpr int total = 200000;
    std::thread producer([&] {
        for (int next = 0; next < total;) {
            next += static_cast<int>(shared.push(&next, 1));
        }
    });
    int expected = 0;
    bool inOrder = true;
    while (expected < total) {
        int value = 0;
        if (shared.pop(&value, 1) == 1) {
            inOrder = inOrder && value == expected;
            ++expected;
        }
    }
    producer.join();
    EXPECT_TRUE(inOrder);
}

#ifdef TAEDQUEN_HAVE_SDL_AUDIO
// Power of frequency hz in samples at rateHz (Goertzel).
double power(const std::vector<int16_t>& samples, double hz, double rateHz) {
    const double w = 2 * std::numbers::pi * hz / rateHz;
    double s1 = 0;
    double s2 = 0;
    for (int16_t x : samples) {
        const double s0 = x + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
}

TEST(CardResampler, WidensAndFiltersTheImagesOfTheCardsRate) {
    host::CardResampler resampler(48000);
    std::vector<uint8_t> tone(8000);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<uint8_t>(std::lround(
            128 + 100 * std::sin(2 * std::numbers::pi * 1000.0 * static_cast<double>(i) / 8000.0)));
    }
    std::vector<int16_t> out;
    for (std::size_t at = 0; at < tone.size(); at += 320) {  // in blocks, as the card plays
        resampler.convert(std::span(tone).subspan(at, 320), 125 * pc::nsPerUs, out);
    }
    resampler.drain(out);
    EXPECT_NEAR(static_cast<double>(out.size()), 48000.0, 48.0);
    const std::vector<int16_t> middle(out.begin() + 4800, out.begin() + 43200);
    const double tonePower = power(middle, 1000, 48000);
    for (double image : {7000.0, 9000.0, 15000.0, 17000.0}) {
        const double db = 10 * std::log10(power(middle, image, 48000) / tonePower);
        EXPECT_LT(db, -60.0) << image << " Hz";
    }
    int16_t peak = 0;
    for (int16_t x : middle) {
        peak = std::max<int16_t>(peak, x);
    }
    EXPECT_NEAR(peak, 100 * 256, 400) << "8-bit steps become 16-bit ones";

    std::vector<int16_t> quiet;
    resampler.convert(std::vector<uint8_t>(800, 0x80), 125 * pc::nsPerUs, quiet);
    resampler.drain(quiet);
    EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](int16_t x) { return x == 0; }));
}
#endif

}  // namespace
