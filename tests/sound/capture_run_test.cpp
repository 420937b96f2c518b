// Runs of the real binary, headless, with the card's output captured.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/test_machine.h"

namespace {

using testing_support::passTitleKeys;
using testing_support::runBinary;

// A file that cannot be opened gives an empty vector, not an error, so a run that wrote no capture
// looks the same to the callers as an empty one.
std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The samples of an 8-bit mono WAV file as the capture writes it.
std::vector<uint8_t> wavSamples(const std::filesystem::path& path, uint32_t& rateHz) {
    const std::vector<uint8_t> bytes = readFile(path);
    // Without a full 44-byte header there are no samples and rateHz keeps the caller's value; the
    // tests set it to 0 first, so a missing capture cannot pass for 8000 Hz.
    if (bytes.size() < 44) {
        return {};
    }
    rateHz = bytes[24] | bytes[25] << 8 | bytes[26] << 16 | static_cast<uint32_t>(bytes[27]) << 24;
    const uint32_t length =
        bytes[40] | bytes[41] << 8 | bytes[42] << 16 | static_cast<uint32_t>(bytes[43]) << 24;
    // The length field is clamped to the bytes that follow the header, so a header that promises
    // more than was written cannot run past the end. A pad byte after an odd-sized chunk falls
    // outside the length and is left off.
    return {bytes.begin() + 44,
            bytes.begin() + 44 + std::min<std::size_t>(length, bytes.size() - 44)};
}

std::vector<uint8_t> bundledMusic() {
    const std::vector<uint8_t> file =
        readFile(testing_support::bundledData() / "c" / "TaEdQuen" / "blood.wav");
    return {file.begin() + 47, file.end()};
}

// The capture is the music from byte 47 on, silent (80h) until the speaker was switched
// on after the 0.9 s start-up pause; length is how much of it played.
void expectMusic(const std::vector<uint8_t>& captured, std::size_t length) {
    const std::vector<uint8_t> music = bundledMusic();
    ASSERT_LE(length, music.size());
    ASSERT_EQ(captured.size(), length);
    // 0.9 s at 8000 Hz is 7200 samples. Bytes up to 7100 must be silent and bytes from 7300 must
    // match, which leaves 100 samples (12.5 ms) on each side for the moment of switching. The
    // music is compared at the same index because it runs on unheard during the pause.
    constexpr std::size_t speakerOn = 7300;  // a little after 0.9 s at 8000 Hz
    ASSERT_GT(length, speakerOn);
    EXPECT_TRUE(std::all_of(captured.begin(), captured.begin() + 7100,
                            [](uint8_t s) { return s == 0x80; }));
    EXPECT_TRUE(
        std::equal(captured.begin() + speakerOn, captured.end(), music.begin() + speakerOn));
}

// The exact size check in expectMusic rules out both a second pass and a cut-off end.
TEST(AudioCapture, WholeMusicPlaysOnceWithoutGaps) {
    testing_support::ScratchFolder folder;
    const auto wav = folder.path() / "music.wav";
    const auto run = runBinary({"--headless", "--stats", "--audio-out", wav.string(), "--keys",
                                passTitleKeys, "--exit-after", "t90000"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("DSP sucsessfully find!\n")) << run.out;
    uint32_t rateHz = 0;
    const std::vector<uint8_t> captured = wavSamples(wav, rateHz);
    EXPECT_EQ(rateHz, 8000u);
    expectMusic(captured, bundledMusic().size());
    EXPECT_NE(run.err.find("audio blocks 2063, gaps 0"), std::string::npos) << run.err;
}

TEST(AudioCapture, F10WhileMusicPlaysEndsTheCaptureThere) {
    testing_support::ScratchFolder folder;
    const auto wav = folder.path() / "part.wav";
    const auto run = runBinary({"--headless", "--audio-out", wav.string(), "--keys",
                                std::string(passTitleKeys) + ",f3:F10"});
    EXPECT_EQ(run.status, 0) << run.err;
    uint32_t rateHz = 0;
    const std::vector<uint8_t> captured = wavSamples(wav, rateHz);
    // expectMusic gets the capture's own size as its length, so its size check says nothing here;
    // this line shows that the key cut the music short.
    ASSERT_LT(captured.size(), bundledMusic().size()) << "the music was still playing";
    expectMusic(captured, captured.size());
}

TEST(AudioCapture, MachineWithoutACardRunsSilently) {
    testing_support::ScratchFolder folder;
    const auto wav = folder.path() / "none.wav";
    const auto run = runBinary({"--headless", "--sound-card", "none", "--audio-out", wav.string(),
                                "--keys", std::string(passTitleKeys) + ",f3:F10"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("DSP sucsessfully find!"), std::string::npos) << run.out;
    uint32_t rateHz = 0;
    // An absent file and one with a bare header both count as no samples.
    EXPECT_TRUE(wavSamples(wav, rateHz).empty());
    const auto bad = runBinary({"--headless", "--sound-card", "220,16,1"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--sound-card"), std::string::npos) << bad.err;
}

}  // namespace
