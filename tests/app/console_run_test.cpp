// The text console through the real binary, headless: the prompt on the emulated text
// screen in the console font's glyphs, cell by cell, and on stdout; without a font the
// launcher says so and the terminal still shows the text.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "tests/host/host_tools.h"
#include "tests/support/test_machine.h"

namespace {

using host_tests::expectedScreen;
using host_tests::psfGlyphs;
using testing_support::runBinary;
using testing_support::ScratchFolder;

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
    const auto glyphs = psfGlyphs();
    if (!glyphs) {
        GTEST_SKIP() << "needs console-data's " << host_tests::consoleFontFile;
    }
    PromptRun prompt;
    EXPECT_EQ(prompt.run.status, 0) << prompt.run.err;
    EXPECT_EQ(prompt.run.out, "C:\\SetupC.ini not found!\nContinue y/n ?n\n");
    // Only the launcher's early word on the empty drive: no setup file, music or ship (and
    // what the demo will say of the ship).
    EXPECT_TRUE(prompt.run.err.starts_with("taedquen: C:\\SetupC.ini is missing (drive C: is "))
        << prompt.run.err;
    EXPECT_EQ(std::count(prompt.run.err.begin(), prompt.run.err.end(), '\n'), 4) << prompt.run.err;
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
        // The font's note, then the early word on the empty drive's three files (four lines).
        EXPECT_EQ(std::count(prompt.run.err.begin(), prompt.run.err.end(), '\n'), 5)
            << prompt.run.err;
        // Only the cursor shows.
        const auto shot = host_tests::readPng(prompt.shot);
        ASSERT_TRUE(shot);
        EXPECT_EQ(differingCells(*shot, expectedScreen(glyphs, {}, 14, 1)), 0);
    }
}

}  // namespace
