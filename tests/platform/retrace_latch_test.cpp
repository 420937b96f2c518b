// The display's picture at each retrace start: taken at the first service point at or
// after it, only while watched, only rendered when the VGA changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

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

}  // namespace
