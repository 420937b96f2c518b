// The whole title sequence on a fresh machine per case: its screens, the logo wipes, the
// pacing of the animations, and a failed start of the graphics mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "config/settings.h"
#include "platform/graph/graph.h"
#include "platform/host/png_writer.h"
#include "tests/intro/intro_fixture.h"

namespace {

using intro_test::Drawn;
using intro_test::IntroFixture;
using intro_test::keyWord;
using intro_test::Pixels;
using Kind = graph::Operation::Kind;

bool isText(const Drawn& d, std::string_view text, int16_t x, int16_t y) {
    return d.operation.kind == Kind::outText && d.text == text && d.operation.x1 == x &&
           d.operation.y1 == y;
}

std::size_t countDifferent(const Pixels& a, const Pixels& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        n += a[i] != b[i] ? 1 : 0;
    }
    return n;
}

class TitleSequenceTest : public ::testing::Test {
  protected:
    // Keeps the surface (and, with TAEDQUEN_SCREENSHOT_DIR set, a PNG of the display)
    // the first time when() holds after an operation.
    void shoot(const std::string& name, std::function<bool(const Drawn&)> when) {
        shots_.push_back({name, std::move(when)});
    }
    void watch() {
        f.onDrawn = [this](const Drawn& d) {
            for (Shot& shot : shots_) {
                if (!captured.contains(shot.name) && shot.when(d)) {
                    captured[shot.name] = f.pixels();
                    writePng(shot.name);
                }
            }
        };
    }
    void writePng(const std::string& name) {
        const char* folder = std::getenv("TAEDQUEN_SCREENSHOT_DIR");
        if (folder != nullptr) {
            const auto file = std::filesystem::path(folder) / (name + ".png");
            EXPECT_EQ(host::writePng(file, f.tm.machine.vga().displayedImage()), "");
        }
    }
    std::size_t count(Kind kind) const {
        std::size_t n = 0;
        for (const Drawn& d : f.drawn) {
            n += d.operation.kind == kind ? 1 : 0;
        }
        return n;
    }

    IntroFixture f;
    std::map<std::string, Pixels> captured;

  private:
    struct Shot {
        std::string name;
        std::function<bool(const Drawn&)> when;
    };
    std::vector<Shot> shots_;
};

// The palette operations of the n-th fade end with load 15 of its 63rd step.
std::function<bool(const Drawn&)> afterFade(int n, const IntroFixture& f) {
    return [n, &f](const Drawn&) {
        std::size_t loads = 0;
        for (const Drawn& d : f.drawn) {
            loads += d.operation.kind == Kind::setPalette ? 1 : 0;
        }
        return f.drawn.back().operation.kind == Kind::setPalette &&
               loads == static_cast<std::size_t>(n) * 945;
    };
}

TEST_F(TitleSequenceTest, ShowsItsScreensAndLeavesNothingOfTheLongWords) {
    shoot("credits", [](const Drawn& d) { return d.text == "Varnsk, 1997"; });
    shoot("motto", afterFade(2, f));
    shoot("logo", afterFade(4, f));
    shoot("logo-wiped", [](const Drawn& d) { return isText(d, "Quen.", 20, 240); });
    shoot("animation-end", [](const Drawn& d) { return isText(d, "Quen.", 320, 150); });
    shoot("presents", afterFade(6, f));
    watch();
    f.pressKeys({keyWord(pc::Key::space), keyWord(pc::Key::enter)});
    EXPECT_EQ(f.runSequence(), std::nullopt);
    EXPECT_EQ(f.tm.machine.vga().mode(), 0x03);
    EXPECT_EQ(f.tm.machine.keyboard().count(), 0);
    ASSERT_EQ(captured.size(), 6u);

    // 8 credits lines, 4 of the motto, 3 long words, 3 short ones, 480 steps of three
    // words, "Presents"; none of them reaches past the screen.
    EXPECT_EQ(count(Kind::outText), 8u + 4u + 3u + 3u + 480u * 3u + 1u);
    EXPECT_EQ(count(Kind::line), 505u + 140u + 415u);
    for (const Drawn& d : f.drawn) {
        EXPECT_EQ(d.operation.clippedPixels, 0)
            << d.text << " at " << d.operation.x1 << "," << d.operation.y1;
    }

    const Pixels shortForms =
        intro_test::drawAlone(9, {{20, 50, 7, "Ta."}, {20, 150, 1, "Ed."}, {20, 240, 4, "Quen."}});
    const Pixels longWords = intro_test::drawAlone(
        9, {{20, 50, 7, "Talvoresko"}, {20, 150, 1, "Edro"}, {20, 240, 4, "Quenthalery"}});
    EXPECT_EQ(captured["logo"], longWords);
    EXPECT_EQ(countDifferent(captured["logo-wiped"], shortForms), 0u);
    EXPECT_GT(countDifferent(longWords, shortForms), 1000u);

    const Pixels lastStep = intro_test::drawAlone(
        9, {{80, 150, 7, "Ta."}, {220, 150, 1, "Ed."}, {320, 150, 4, "Quen."}});
    EXPECT_EQ(countDifferent(captured["animation-end"], lastStep), 0u);
}

TEST_F(TitleSequenceTest, CreditsShowAtOnceInTheStartUpGreen) {
    shoot("credits", [](const Drawn& d) { return d.text == "Varnsk, 1997"; });
    watch();
    f.pressKeys({keyWord(pc::Key::space), keyWord(pc::Key::space)});
    f.runSequence();
    std::size_t green = 0;
    for (uint8_t p : captured["credits"]) {
        green += p == 2 ? 1 : 0;
    }
    EXPECT_GT(green, 2000u);
    const Drawn& first = f.drawn.front();
    EXPECT_EQ(first.operation.kind, Kind::outText);
    EXPECT_EQ(first.operation.colour, 2);
    EXPECT_EQ(first.atNs, f.drawn[7].atNs - 7 * pc::nsPerMs);  // no wait among them
}

// Without its font file the library draws in its own font and the sequence goes on.
TEST_F(TitleSequenceTest, RunsInTheBuiltInFontWithoutTheFontFile) {
    testing_support::ScratchFolder folder;
    folder.write("bp/bgi/EGAVGA.GDV", "TAEDQUEN GRAPH DRIVER\r\n");
    f.tm.machine.files().mapDrive('D', folder.path());
    f.pressKeys({keyWord(pc::Key::space), keyWord(pc::Key::space)});
    EXPECT_EQ(f.runSequence(), std::nullopt);
    EXPECT_EQ(f.tm.console.output, "");
    EXPECT_EQ(count(Kind::outText), 8u + 4u + 3u + 3u + 480u * 3u + 1u);
    EXPECT_EQ(f.tm.machine.vga().mode(), 0x03);
}

// Each animation step starts at a retrace: with 4 ms of drawing per step, one per retrace.
TEST_F(TitleSequenceTest, AnimationsMoveOneStepPerRetraceWhateverTheDivisor) {
    for (uint16_t divisor : {uint16_t{4}, uint16_t{5000}}) {
        SCOPED_TRACE(divisor);
        IntroFixture run;
        config::settings.delayDivisor = divisor;
        run.pressKeys({keyWord(pc::Key::space), keyWord(pc::Key::space)});
        const pc::TimeNs start = run.tm.machine.now();
        run.runSequence();
        const pc::TimeNs lasted = run.tm.machine.now() - start;
        std::vector<pc::TimeNs> clears;
        for (const Drawn& d : run.drawn) {
            if (d.operation.kind == Kind::clearDevice) {
                clears.push_back(d.atNs);
            }
        }
        ASSERT_EQ(clears.size(), 2u + 480u + 1u);
        const pc::TimeNs period = 16'683'000;
        for (std::size_t step = 1; step < 480; ++step) {
            if (step == 420) {
                continue;  // the pause between the third and the fourth animation
            }
            ASSERT_EQ(clears[2 + step] - clears[1 + step], period) << "step " << step;
        }
        if (divisor == 4) {
            // Fades 5 x 6.3 + 2.52 + 3.78 s, wipes 10.6 s, pauses 1.6 s, then the drawing
            // and the 480 retraces.
            EXPECT_GT(lasted, 50'000 * pc::nsPerMs);
            EXPECT_LT(lasted, 60'000 * pc::nsPerMs);
        } else {
            // Only the retrace waits and the drawing are left.
            EXPECT_LT(lasted, 481 * period + 1100 * pc::nsPerMs);
        }
    }
}

TEST_F(TitleSequenceTest, FailedStartSaysWhyAndAsks) {
    struct Case {
        const char* reply;
        std::optional<int> status;
    };
    for (const Case& c : {Case{"y", std::nullopt}, Case{"n", 0}}) {
        SCOPED_TRACE(c.reply);
        IntroFixture run;
        testing_support::ScratchFolder empty;
        run.tm.machine.files().mapDrive('D', empty.path());
        run.tm.console.input = {c.reply};
        run.tm.traceOn();
        EXPECT_EQ(run.runSequence(), c.status);
        EXPECT_EQ(run.tm.console.output.rfind("Graphics driver file not found (EGAVGA.GDV)\n"
                                              "Edit C:\\SetupC.ini please.\nContinue y/n ?",
                                              0),
                  0u)
            << run.tm.console.output;
        EXPECT_TRUE(run.drawn.empty());
        for (const pc::PortAccess& access : run.tm.trace) {
            EXPECT_NE(access.port, 0x3C9);  // no palette load, no fade
        }
        EXPECT_EQ(run.tm.machine.vga().mode(), 0x03);
    }
}

}  // namespace
