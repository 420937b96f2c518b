// The bundled music is exactly what make_music writes, in a header any player accepts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/test_machine.h"

namespace {

// A file that can't be opened gives an empty vector, not an error, so the tests check the size
// before they look at the bytes.
std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Starts at the highest byte and shifts down to the lowest: the bytes 40 1F 00 00 (hex) give
// 0x1F40, which is 8000. Nothing checks the range, so at + width must not pass the end of bytes.
uint32_t littleEndian(const std::vector<uint8_t>& bytes, size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = value << 8 | bytes[at + i];
    }
    return value;
}

// The arguments go through the shell, so a caller has to quote its own paths. Only zero or
// non-zero is meaningful in the result.
int runMakeMusic(const std::string& arguments) {
    return std::system(
        (std::string("'") + MAKE_MUSIC_BINARY + "' " + arguments + " 2>/dev/null").c_str());
}

const std::filesystem::path kBundled = testing_support::bundledData() / "c/TaEdQuen/blood.wav";

TEST(Music, BundledFileIsWhatTheGeneratorWrites) {
    const testing_support::ScratchFolder scratch;
    const std::filesystem::path made = scratch.path() / "blood.wav";
    ASSERT_EQ(runMakeMusic("'" + made.string() + "'"), 0);
    const std::vector<uint8_t> expected = readFile(made);
    const std::vector<uint8_t> bundled = readFile(kBundled);
    // Must stop the test on unequal sizes: std::mismatch below is given no end for expected and
    // would read past it.
    ASSERT_EQ(bundled.size(), expected.size());
    const auto mismatch = std::mismatch(bundled.begin(), bundled.end(), expected.begin());
    EXPECT_TRUE(mismatch.first == bundled.end())
        << "first difference at byte " << (mismatch.first - bundled.begin())
        << "; rebuild the music_data target";
}

TEST(Music, HeaderDescribes8BitMonoAt8000Hz) {
    const std::vector<uint8_t> wav = readFile(kBundled);
    // Every fixed offset read below lies within these 44 bytes.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF size leaves out the tag and the size field itself, 8 bytes.
    EXPECT_EQ(littleEndian(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(littleEndian(wav, 16, 4), 16u);    // format chunk size
    EXPECT_EQ(littleEndian(wav, 20, 2), 1u);     // PCM
    EXPECT_EQ(littleEndian(wav, 22, 2), 1u);     // channels
    EXPECT_EQ(littleEndian(wav, 24, 4), 8000u);  // samples per second
    EXPECT_EQ(littleEndian(wav, 28, 4), 8000u);  // bytes per second
    EXPECT_EQ(littleEndian(wav, 32, 2), 1u);     // block align
    EXPECT_EQ(littleEndian(wav, 34, 2), 8u);     // bits per sample
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    // Equality here also means that no other chunk follows the samples.
    EXPECT_EQ(littleEndian(wav, 40, 4), wav.size() - 44);
    // One to two minutes, ending on the silent level.
    EXPECT_GE(wav.size() - 44, 60u * 8000);
    EXPECT_LE(wav.size() - 44, 120u * 8000);
    // 8-bit WAV samples are unsigned, so silence is the midpoint 128, not 0.
    EXPECT_EQ(wav.back(), 128);
}

TEST(Music, GeneratorRefusesBadArguments) {
    EXPECT_NE(runMakeMusic(""), 0);
    EXPECT_NE(runMakeMusic("a.wav b.wav"), 0);
    EXPECT_NE(runMakeMusic("/nonexistent-folder/blood.wav"), 0);
}

}  // namespace
