// The whole title sequence on a fresh machine per case: its screens, the logo wipes, the
// pacing of the animations, and a failed start of the graphics mode.
#include <gtest/gtest.h>

#include <algorithm>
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

struct InkBox {
    int left = 640;
    int right = -1;
};

// The columns that pixels of colour reach.
InkBox inkColumns(const Pixels& pixels, uint8_t colour) {
    InkBox box;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] == colour) {
            box.left = std::min(box.left, static_cast<int>(i % 640));
            box.right = std::max(box.right, static_cast<int>(i % 640));
        }
    }
    return box;
}

// The pixels that each letter of a word adds when it is drawn alone at size 9.
std::vector<std::vector<std::size_t>> letterPixels(int16_t x, int16_t y, const std::string& word) {
    std::vector<std::vector<std::size_t>> letters;
    Pixels before(640 * 480, 0);
    for (std::size_t n = 1; n <= word.size(); ++n) {
        const std::string prefix = word.substr(0, n);
        const Pixels after = intro_test::drawAlone(9, {{x, y, 1, prefix.c_str()}});
        std::vector<std::size_t> added;
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (after[i] != before[i]) {
                added.push_back(i);
            }
        }
        letters.push_back(std::move(added));
        before = after;
    }
    return letters;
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

// Each wipe leaves every letter of the long words whole or takes all of it; the short
// forms end on one line as three words apart; the sequence lasts its waits and retraces.
TEST_F(TitleSequenceTest, WipesTakeWholeLettersAndTheShortFormsStandApart) {
    auto lastColumnOf = [](int16_t column, int16_t top) {
        return [column, top](const Drawn& d) {
            return d.operation.kind == Kind::line && d.operation.x1 == column &&
                   d.operation.y1 == top;
        };
    };
    shoot("wipe-1", lastColumnOf(135, 70));
    shoot("wipe-2", lastColumnOf(100, 180));
    shoot("wipe-3", lastColumnOf(225, 230));
    shoot("animation-end", [](const Drawn& d) { return isText(d, "Quen.", 320, 150); });
    watch();
    f.pressKeys({keyWord(pc::Key::space), keyWord(pc::Key::enter)});
    const pc::TimeNs start = f.tm.machine.now();
    f.runSequence();
    const pc::TimeNs lasted = f.tm.machine.now() - start;
    ASSERT_EQ(captured.size(), 4u);

    struct Word {
        int16_t x;
        int16_t y;
        uint8_t colour;
        std::string text;
        std::size_t kept;  // letters of the short form
    };
    for (const Word& word : {Word{20, 50, 7, "Talvoresko", 2}, Word{20, 150, 1, "Edro", 2},
                             Word{20, 240, 4, "Quenthalery", 4}}) {
        const auto letters = letterPixels(word.x, word.y, word.text);
        for (int wipe = 1; wipe <= 3; ++wipe) {
            const Pixels& after = captured["wipe-" + std::to_string(wipe)];
            for (std::size_t n = 0; n < letters.size(); ++n) {
                std::size_t left = 0;
                for (std::size_t i : letters[n]) {
                    left += after[i] == word.colour ? 1 : 0;
                }
                SCOPED_TRACE(word.text + " letter " + word.text[n] + " after wipe " +
                             std::to_string(wipe));
                EXPECT_TRUE(left == 0 || left == letters[n].size())
                    << left << " of " << letters[n].size() << " pixels left";
                if (wipe == 3) {
                    EXPECT_EQ(left, n < word.kept ? letters[n].size() : 0u);
                }
            }
        }
    }

    const Pixels& end = captured["animation-end"];
    const InkBox first = inkColumns(end, 7);
    const InkBox second = inkColumns(end, 1);
    const InkBox third = inkColumns(end, 4);
    EXPECT_GE(second.left - first.right - 1, 4);
    EXPECT_GE(third.left - second.right - 1, 4);

    // Fades of 63 steps: five of 100 units, one of 40, one of 60; 1060 wipe columns of 10;
    // pauses of 400, 1000 and 200; 480 animation steps, one per retrace of 640x480.
    const pc::TimeNs waits = (63 * (5 * 100 + 40 + 60) + 1060 * 10 + 1600) * pc::nsPerMs;
    const pc::TimeNs period = 16'683'000;
    const pc::TimeNs retraces = 480 * period;
    EXPECT_GE(lasted, waits + retraces - period);
    EXPECT_LE(static_cast<double>(lasted), 1.01 * static_cast<double>(waits + retraces));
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
    EXPECT_LT(f.drawn[7].atNs - first.atNs, 20 * pc::nsPerMs);  // no wait among them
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

// Each animation step starts at a retrace: its few milliseconds of drawing fit in one.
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
            // The waits: fades 5 x 6.3 + 2.52 + 3.78 s, wipes 1060 x 10 ms, pauses 0.4 + 1 +
            // 0.2 s; then 480 animation steps one retrace apart. The drawing comes on top,
            // within 1 %: less than the shortest fade, so a fade more or less shows.
            const pc::TimeNs waits = (5 * 6300 + 2520 + 3780 + 10'600 + 1600) * pc::nsPerMs;
            const pc::TimeNs waitsAndRetraces = waits + 480 * period;
            EXPECT_GE(lasted, waitsAndRetraces - period);
            EXPECT_LE(static_cast<double>(lasted), 1.01 * static_cast<double>(waitsAndRetraces));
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
