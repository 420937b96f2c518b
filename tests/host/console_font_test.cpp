// The PSF1 reader of the text screen's font: what it refuses and what it keeps.
#include "platform/host/console_font.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace {

// Builds the four-byte header and a pattern that repeats every 251 bytes. As 251 is no multiple of
// 16, glyphs copied from a wrong offset do not match by chance.
std::string psf(uint8_t mode, uint8_t rows, std::size_t glyphBytes) {
    std::string bytes = {'\x36', '\x04', static_cast<char>(mode), static_cast<char>(rows)};
    for (std::size_t i = 0; i < glyphBytes; ++i) {
        bytes += static_cast<char>(i * 7 % 251);
    }
    return bytes;
}

// The span only borrows the bytes, so the string must outlive it.
std::span<const uint8_t> asBytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(ConsoleFont, RefusesWhatIsNoEightBySixteenPsf1Font) {
    // The text in why need only occur in the reported reason. The last case is one byte short of
    // 256 glyphs of 16 bytes.
    const struct {
        std::string bytes;
        const char* why;
    } cases[] = {
        {"", "not a PSF1 font"},
        {"\x36", "not a PSF1 font"},
        {"\x72\xb5\x4a\x86", "not a PSF1 font"},  // PSF2
        {psf(0, 14, 256 * 14), "8x14"},
        {psf(0, 0, 0), "8x0"},
        {psf(2, 16, 256 * 16 - 1), "cut short"},
    };
    for (const auto& c : cases) {
        // New for each case, so a reason left from the one before cannot match.
        std::string why;
        EXPECT_FALSE(host::parsePsf1(asBytes(c.bytes), why)) << c.why;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

TEST(ConsoleFont, KeepsTheFirst256GlyphsOfPlainAndCompressedFiles) {
    // 512 glyphs and a Unicode table after them: the first 256 are the code page's.
    const std::string bytes = psf(3, 16, 512 * 16 + 64);
    testing_support::ScratchFolder folder;
    const auto plain = folder.write("font.psf", bytes);
    const auto compressed = folder.path() / "font.psf.gz";
    gzFile out = gzopen(compressed.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size())),
              static_cast<int>(bytes.size()));
    // Closing writes out what zlib still holds, so it must come before the file is read.
    gzclose(out);
    for (const auto& file : {plain, compressed}) {
        std::string why;
        const auto font = host::readConsoleFont(file, why);
        ASSERT_TRUE(font) << file << ": " << why;
        // Skips the header. The cast is needed where char is signed: byte 200 would otherwise
        // compare as -56.
        EXPECT_TRUE(std::equal(font->begin(), font->end(), bytes.begin() + 4,
                               [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));
    }
    std::string why;
    EXPECT_FALSE(host::readConsoleFont(folder.path() / "none.psf", why));
    EXPECT_EQ(why, "not found");
    // A folder exists but holds no font bytes; it has to be refused like a bad file.
    EXPECT_FALSE(host::readConsoleFont(folder.path(), why));
}

}  // namespace
