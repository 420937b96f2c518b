// The text console through the real binary, headless: the prompt on the emulated text
// screen in the console font's glyphs, cell by cell, and on stdout; without a font the
// launcher says so and the terminal still shows the text.
#include <zlib.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "tests/host/host_tools.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::runBinary;
using testing_support::ScratchFolder;

constexpr const char* fontFile = "/usr/share/consolefonts/default8x16.psf.gz";

// The glyphs of the PSF1 file, read here on their own: a 4-byte header (36h 04h, mode,
// 16 rows), then 16 bytes per glyph.
std::optional<std::vector<uint8_t>> psfGlyphs(const char* file) {
    gzFile in = gzopen(file, "rb");
    if (in == nullptr) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(4 + 256 * 16);
    const int got = gzread(in, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(in);
    if (got != static_cast<int>(bytes.size()) || bytes[0] != 0x36 || bytes[1] != 0x04 ||
        bytes[3] != 16) {
        return std::nullopt;
    }
    return std::vector<uint8_t>(bytes.begin() + 4, bytes.end());
}

// The 720x400 screen of light grey text on black that rows show, with the underline
// cursor (scan lines 13 and 14) at cursorColumn, cursorRow.
pc::DisplayImage expectedScreen(const std::vector<uint8_t>& glyphs,
                                const std::vector<std::string>& rows, int cursorColumn,
                                int cursorRow) {
    pc::DisplayImage image{720, 400, std::vector<uint8_t>(720 * 400 * 3, 0)};
    auto light = [&](int x, int y) {
        uint8_t* p = image.rgb.data() + (static_cast<std::size_t>(y) * 720 + x) * 3;
        p[0] = p[1] = p[2] = 0xAA;
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const auto character = static_cast<uint8_t>(rows[r][c]);
            for (int line = 0; line < 16; ++line) {
                const uint8_t bits = glyphs[character * 16u + static_cast<unsigned>(line)];
                for (int dot = 0; dot < 8; ++dot) {
                    if ((bits >> (7 - dot)) & 1) {
                        light(static_cast<int>(c) * 9 + dot, static_cast<int>(r) * 16 + line);
                    }
                }
            }
        }
    }
    for (int line = 13; line <= 14; ++line) {
        for (int dot = 0; dot < 9; ++dot) {
            light(cursorColumn * 9 + dot, cursorRow * 16 + line);
        }
    }
    return image;
}

int differingCells(const pc::DisplayImage& a, const pc::DisplayImage& b) {
    int cells = 0;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            bool same = true;
            for (int y = row * 16; y < row * 16 + 16 && same; ++y) {
                const std::size_t at = (static_cast<std::size_t>(y) * 720 + column * 9) * 3;
                same = std::equal(a.rgb.begin() + static_cast<long>(at),
                                  a.rgb.begin() + static_cast<long>(at + 27),
                                  b.rgb.begin() + static_cast<long>(at));
            }
            cells += same ? 0 : 1;
        }
    }
    return cells;
}

// A missing setup file, answered n by the key script at 2 s; the screenshot at 1 s shows
// the prompt waiting (stdin stays open, as a terminal nobody types into).
struct PromptRun {
    ScratchFolder scratch;
    std::filesystem::path shot = scratch.path() / "prompt.png";
    testing_support::BinaryRun run;

    explicit PromptRun(std::vector<std::string> extra = {}) {
        std::filesystem::create_directories(scratch.path() / "c");
        std::vector<std::string> args = {"--headless",
                                         "--drive",
                                         "C=" + (scratch.path() / "c").string(),
                                         "--keys",
                                         "t2000:n,t2000:Enter",
                                         "--screenshot",
                                         "t1000=" + shot.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        run = runBinary(args, "", true);
    }
};

TEST(ConsoleRun, ThePromptShowsOnTheTextScreenInTheFontsGlyphsAndOnStdout) {
    const auto glyphs = psfGlyphs(fontFile);
    if (!glyphs) {
        GTEST_SKIP() << "needs console-data's " << fontFile;
    }
    PromptRun prompt;
    EXPECT_EQ(prompt.run.status, 0) << prompt.run.err;
    EXPECT_EQ(prompt.run.out, "C:\\SetupC.ini not found!\nContinue y/n ?n\n");
    EXPECT_EQ(prompt.run.err, "");
    const auto shot = host_tests::readPng(prompt.shot);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, 720);
    ASSERT_EQ(shot->height, 400);
    const auto expected =
        expectedScreen(*glyphs, {"C:\\SetupC.ini not found!", "Continue y/n ?"}, 14, 1);
    EXPECT_EQ(differingCells(*shot, expected), 0);
}

TEST(ConsoleRun, WithoutAFontTheLauncherSaysSoAndTheTerminalShowsTheText) {
    ScratchFolder fonts;
    const auto notAFont = fonts.write("not-a-font.psf", "plain text, no glyphs\n");
    const auto glyphs = std::vector<uint8_t>(256 * 16, 0);
    for (const std::string& font :
         {(fonts.path() / "missing.psf.gz").string(), notAFont.string()}) {
        SCOPED_TRACE(font);
        PromptRun prompt({"--console-font", font});
        EXPECT_EQ(prompt.run.status, 0);
        EXPECT_EQ(prompt.run.out, "C:\\SetupC.ini not found!\nContinue y/n ?n\n");
        EXPECT_TRUE(prompt.run.err.starts_with("taedquen: no console font (" + font))
            << prompt.run.err;
        EXPECT_EQ(std::count(prompt.run.err.begin(), prompt.run.err.end(), '\n'), 1)
            << prompt.run.err;
        // Only the cursor shows.
        const auto shot = host_tests::readPng(prompt.shot);
        ASSERT_TRUE(shot);
        EXPECT_EQ(differingCells(*shot, expectedScreen(glyphs, {}, 14, 1)), 0);
    }
}

}  // namespace
