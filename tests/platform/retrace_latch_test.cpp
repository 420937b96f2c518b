// The display's picture at each retrace start: taken at the first service point at or
// after it, only while watched, only rendered when the VGA changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "tests/support/test_machine.h"

namespace {

class RetraceLatchTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(tm.machine.vga().setMode(0x13)); }
    // What the program draws: the first pixel of mode 13h in palette entry 1 (blue) or 0.
    void draw(uint8_t index) {
        tm.machine.memory().at(pc::videoMemoryPhysical)[0] = index;
        tm.machine.vga().noteChange();
    }
    void runUntil(pc::TimeNs t) { tm.machine.scheduler().waitUntil(t); }
    uint8_t firstBlueShown() { return tm.machine.display().picture()->rgb[2]; }

    testing_support::TestMachine tm;
    const pc::TimeNs period = 14'268'000;
};

TEST_F(RetraceLatchTest, ShowsTheVgaAsItWasAtTheLastRetraceStart) {
    pc::RetraceLatch& display = tm.machine.display();
    display.watch(tm.machine.now());
    EXPECT_EQ(firstBlueShown(), 0);
    runUntil(period / 2);
    draw(1);
    runUntil(period - 1);
    EXPECT_EQ(firstBlueShown(), 0) << "drawn after the retrace: shown from the next";
    EXPECT_EQ(display.retraceStartNs(), 0);
    runUntil(period);
    EXPECT_EQ(firstBlueShown(), 0xAA);
    EXPECT_EQ(display.retraceStartNs(), period);
    // Drawn at the very start of a retrace, after the service point that latched it.
    draw(0);
    EXPECT_EQ(firstBlueShown(), 0xAA);
    // Several retraces without a service point in between show what was drawn before them.
    runUntil(5 * period + 10);
    EXPECT_EQ(firstBlueShown(), 0);
    EXPECT_EQ(display.retraceStartNs(), 5 * period);
}

TEST_F(RetraceLatchTest, RendersOnlyWhenWatchedAndWhenTheVgaChanged) {
    pc::RetraceLatch& display = tm.machine.display();
    draw(1);
    runUntil(3 * period);
    EXPECT_EQ(display.picture(), nullptr);
    EXPECT_EQ(display.pictureNumber(), 0u);

    display.watch(tm.machine.now());
    EXPECT_EQ(display.pictureNumber(), 1u);
    const auto held = display.picture();
    runUntil(10 * period);
    EXPECT_EQ(display.pictureNumber(), 1u) << "nothing changed";
    EXPECT_EQ(display.picture(), held);
    draw(0);
    runUntil(11 * period);
    EXPECT_EQ(display.pictureNumber(), 2u);
    // A picture someone holds is never drawn over.
    EXPECT_EQ(held->rgb[2], 0xAA);
    EXPECT_EQ(firstBlueShown(), 0);
}

TEST_F(RetraceLatchTest, TheIndexedFormIsRenderedOnlyWhenWatchedAndShowsTheSameColours) {
    pc::RetraceLatch& display = tm.machine.display();
    display.watch(tm.machine.now());
    EXPECT_EQ(display.indexedPicture(), nullptr);
    display.watchIndexed(tm.machine.now());
    ASSERT_NE(display.indexedPicture(), nullptr);
    EXPECT_EQ(display.pictureNumber(), 1u) << "the same picture in another form";
    draw(1);
    runUntil(2 * period);
    EXPECT_EQ(display.pictureNumber(), 2u);
    const pc::IndexedImage& indexed = *display.indexedPicture();
    const pc::DisplayImage& rgb = *display.picture();
    ASSERT_EQ(indexed.width, rgb.width);
    ASSERT_EQ(indexed.height, rgb.height);
    for (std::size_t pixel = 0; pixel < indexed.indices.size(); pixel += 997) {
        const auto& colour = indexed.palette[indexed.indices[pixel]];
        ASSERT_TRUE(std::equal(colour.begin(), colour.end(), rgb.rgb.begin() + 3 * pixel))
            << "pixel " << pixel;
    }
    EXPECT_EQ(indexed.palette[indexed.indices[0]][2], 0xAA);
}

// A real clock runs the program at the host's pace: a retrace that passes while a slow host
// is halfway through a drawing does not catch it; the picture is taken at the next wait, or
// after a frame's copy, or once four retraces went by without either.
TEST(RetraceLatchRealClock, APictureHalfDrawnWhenARetracePassesIsTakenAtTheNextWait) {
    pc::MachineConfig config = testing_support::TestMachine::virtualConfig();
    config.clock = pc::Clock::Kind::real;
    testing_support::TestMachine tm(config);
    pc::Machine& machine = tm.machine;
    ASSERT_TRUE(machine.vga().setMode(0x13));
    pc::RetraceLatch& display = machine.display();
    display.watch(machine.now());
    uint8_t* pixels = machine.memory().at(pc::videoMemoryPhysical);
    const pc::TimeNs period = machine.vga().retracePeriodNs();
    const auto shown = [&](std::size_t pixel) { return display.picture()->rgb[3 * pixel + 2]; };
    const auto hostPasses = [&](pc::TimeNs ns) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
    };
    const auto draw = [&](std::size_t pixel, uint8_t index) {
        pixels[pixel] = index;
        machine.vga().noteChange();
    };
    const auto waitForRetrace = [&] {
        machine.scheduler().waitUntil(machine.vga().nextRetraceStart(machine.now() + 1));
    };

    waitForRetrace();
    draw(0, 1);
    hostPasses(period + period / 4);  // the host stalls; a retrace passes
    const pc::TimeNs sinceTaken = machine.now() - display.retraceStartNs();
    machine.scheduler().service();  // a service point in the middle of the drawing
    if (sinceTaken < 4 * period) {
        EXPECT_EQ(shown(0), 0) << "taken half drawn";
    }
    draw(1, 1);
    machine.scheduler().waitUntil(machine.now());
    EXPECT_EQ(shown(0), 0xAA);
    EXPECT_EQ(shown(1), 0xAA) << "the whole drawing, at the wait";

    // A frame copied whole may be taken at any service point after it.
    waitForRetrace();
    const std::vector<uint8_t> frame(64000, 1);
    std::memcpy(pixels, frame.data(), frame.size());
    machine.vga().noteChange();
    machine.scheduler().noteWholePicture();
    hostPasses(period + period / 4);
    machine.scheduler().service();
    EXPECT_EQ(shown(2), 0xAA);

    // A program that draws and never waits is still shown, four retraces late.
    waitForRetrace();
    draw(3, 1);
    hostPasses(5 * period);
    machine.scheduler().service();
    EXPECT_EQ(shown(3), 0xAA);
}

}  // namespace
