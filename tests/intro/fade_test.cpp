// The palette fades: 63 loads of entries 1..15 by the palette rule, a wait after each.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "config/settings.h"
#include "intro/title_sequence.h"
#include "platform/graph/graph.h"
#include "tests/intro/intro_fixture.h"

namespace {

using intro_test::Drawn;
using intro_test::IntroFixture;

// The colour is read back from the DAC right after the operation, so it is what the hardware holds
// and not what the caller passed.
struct Load {
    int16_t entry;
    pc::Rgb6 colour;
    pc::TimeNs atNs;
};

class FadeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        int16_t driver = graph::vgaDriver;
        int16_t mode = graph::vgaHiMode;
        graph::InitGraph(driver, mode, "d:\\bp\\bgi\\");
        ASSERT_EQ(graph::GraphResult(), graph::grOk);
        // Hooked in after InitGraph, so that nothing drawn while the mode starts is recorded. A
        // setPalette operation carries its entry number in x1.
        f.onDrawn = [this](const Drawn& d) {
            if (d.operation.kind == graph::Operation::Kind::setPalette) {
                const int16_t entry = d.operation.x1;
                loads.push_back({entry, f.tm.machine.vga().dac()[entry], d.atNs});
            }
        };
    }
    // Entries 1..15 at levels low, mid, high, as the palette rule gives them.
    static std::array<pc::Rgb6, 16> rule(uint8_t l, uint8_t m, uint8_t h) {
        // Bits 0, 1 and 2 of the entry switch on the first, second and third component: entry 5 is
        // {l, 0, l}. Entries 1 to 6 use the low level and 9 to 15 the high one, while 7 and 8 are
        // greys at mid and low.
        return {{{0, 0, 0},
                 {l, 0, 0},
                 {0, l, 0},
                 {l, l, 0},
                 {0, 0, l},
                 {l, 0, l},
                 {0, l, l},
                 {m, m, m},
                 {l, l, l},
                 {h, 0, 0},
                 {0, h, 0},
                 {h, h, 0},
                 {0, 0, h},
                 {h, 0, h},
                 {0, h, h},
                 {h, h, h}}};
    }
    // Groups count from 0 and hold 15 loads each, so group 62 ends at index 944. Callers assert
    // the size of loads first, since the index is not checked here.
    void expectLoadGroup(std::size_t group, uint8_t l, uint8_t m, uint8_t h) {
        const auto expected = rule(l, m, h);
        for (int16_t entry = 1; entry <= 15; ++entry) {
            const Load& load = loads[group * 15 + static_cast<std::size_t>(entry - 1)];
            EXPECT_EQ(load.entry, entry);
            EXPECT_EQ(load.colour, expected[static_cast<std::size_t>(entry)])
                << "group " << group << " entry " << entry;
        }
    }

    IntroFixture f;
    std::vector<Load> loads;
};

TEST_F(FadeTest, FadeOutGoesFromTheTopLevelsToBlackIn63LoadsAndWaits) {
    graph::SetRGBPalette(1, 5, 6, 7);  // whatever the entries held before
    // The palette call above went through the observer too and would shift the groups by one load.
    loads.clear();
    const pc::TimeNs start = f.tm.machine.now();
    intro::fadeOut(100);
    const pc::TimeNs lasted = f.tm.machine.now() - start;
    ASSERT_EQ(loads.size(), 63u * 15u);
    expectLoadGroup(0, 32, 48, 63);
    expectLoadGroup(1, 31, 47, 62);
    // Each step takes 1 off the three levels and stops at 0: after 32 steps 32, 48 and 63 have
    // become 0, 16 and 31.
    expectLoadGroup(32, 0, 16, 31);
    expectLoadGroup(62, 0, 0, 1);
    for (std::size_t group = 1; group < 63; ++group) {
        // From the first load of one group to the first of the next lie one wait of 100 ms and 15
        // loads of four 1 us writes, 100.06 ms in total.
        EXPECT_EQ(loads[group * 15].atNs - loads[group * 15 - 15].atNs,
                  100 * pc::nsPerMs + 15 * 4 * pc::nsPerUs);
    }
    // 6.3 s of waits, and four port writes a load.
    EXPECT_EQ(lasted, 6300 * pc::nsPerMs + 945 * 4 * pc::nsPerUs);
    // Entries 9 to 15 are left out because the last group still loads them at level 1.
    for (uint8_t entry = 1; entry <= 8; ++entry) {
        EXPECT_EQ(f.tm.machine.vga().dac()[entry], (pc::Rgb6{0, 0, 0}));
    }
    EXPECT_EQ(f.tm.machine.vga().dac()[0], (pc::Rgb6{0, 0, 0}));  // never loaded
}

TEST_F(FadeTest, FadeInComesUpFromBlackToTheTopLevels) {
    const pc::TimeNs start = f.tm.machine.now();
    intro::fadeIn(40);
    const pc::TimeNs lasted = f.tm.machine.now() - start;
    ASSERT_EQ(loads.size(), 63u * 15u);
    expectLoadGroup(0, 0, 0, 0);
    // Going up, each level follows the step number until it meets its top: at step 40 low has
    // stopped at 32, while mid and high are both 40.
    expectLoadGroup(40, 32, 40, 40);
    expectLoadGroup(62, 32, 48, 62);
    EXPECT_EQ(lasted, 63 * 40 * pc::nsPerMs + 945 * 4 * pc::nsPerUs);
}

TEST_F(FadeTest, WithADivisorAbove4000OnlyTheLoadsTakeTime) {
    // The settings are global, but the next IntroFixture puts the defaults back, so the test need
    // not restore them.
    config::settings.delayDivisor = 4001;
    const pc::TimeNs start = f.tm.machine.now();
    intro::fadeIn(100);
    intro::fadeOut(100);
    EXPECT_EQ(f.tm.machine.now() - start, 2 * 945 * 4 * pc::nsPerUs);
    EXPECT_EQ(loads.size(), 2u * 63u * 15u);
}

}  // namespace
