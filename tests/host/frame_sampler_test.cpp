// A recording's frames: one each seventieth of a second of machine time from where it
// starts, still screens too, each the picture latched at the last retrace at or before it,
// and a stretch left out (a fast-forward in the page) starts again from the picture then.
#include <gtest/gtest.h>

#include "platform/host/record/frame_sampler.h"
#include "tests/support/test_machine.h"

namespace {

class FrameSamplerTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(tm.machine.vga().setMode(0x13)); }
    void draw(uint8_t index) {
        tm.machine.memory().at(pc::videoMemoryPhysical)[0] = index;
        tm.machine.vga().noteChange();
    }
    // Runs to t and takes the frames due, as a service point there would.
    void takeAt(pc::TimeNs t) {
        tm.machine.scheduler().waitUntil(t);
        frames.take(tm.machine, tm.machine.now());
    }
    // Each run as (first frame, frames, the first pixel's palette index).
    std::vector<std::array<uint64_t, 3>> runs() {
        std::vector<std::array<uint64_t, 3>> out;
        for (const auto& run : frames.runs()) {
            out.push_back({run.firstFrame, run.count, run.image->indices[0]});
        }
        return out;
    }

    testing_support::TestMachine tm;
    host::FrameSampler frames;
    const pc::TimeNs retrace = 14'268'000;
};

TEST_F(FrameSamplerTest, ARecordingBegunLaterTakesEveryFrameOfAStillScreenFromItsStart) {
    draw(1);
    const pc::TimeNs start = 3 * pc::nsPerSecond + 5 * pc::nsPerMs;
    tm.machine.scheduler().waitUntil(start);
    frames.setOffset(start);
    // A whole second of a screen that stands still, taken at sparse service points.
    takeAt(start + 400 * pc::nsPerMs);
    takeAt(start + pc::nsPerSecond);
    EXPECT_EQ(frames.framesTaken(), 71u);
    EXPECT_EQ(runs(), (std::vector<std::array<uint64_t, 3>>{{0, 71, 1}}));
    frames.runs().clear();

    // Drawn after a frame's retrace and before its time: that frame still shows the last
    // picture, the frames from the next retrace on the new one.
    const auto frameAt = [&](uint64_t n) { return start + host::FrameSampler::frameTimeNs(n); };
    uint64_t lastOld = 72;
    while (tm.machine.vga().lastRetraceStart(frameAt(lastOld)) > frameAt(lastOld) - pc::nsPerMs) {
        ++lastOld;
    }
    takeAt(frameAt(lastOld) - pc::nsPerMs);  // the service point of the drawing
    draw(2);
    takeAt(start + 2 * pc::nsPerSecond);
    EXPECT_EQ(runs(), (std::vector<std::array<uint64_t, 3>>{{71, lastOld + 1 - 71, 1},
                                                            {lastOld + 1, 140 - lastOld, 2}}));
}

TEST_F(FrameSamplerTest, AStretchLeftOutGoesOnWithThePictureAtItsEnd) {
    draw(1);
    takeAt(pc::nsPerSecond / 2);
    const uint64_t before = frames.framesTaken();
    // Ten seconds left out, drawn over in them; the frames go on from the picture then.
    tm.machine.scheduler().waitUntil(10 * pc::nsPerSecond);
    draw(3);
    tm.machine.scheduler().waitUntil(10 * pc::nsPerSecond + 2 * retrace);
    const pc::TimeNs resumed = tm.machine.now();
    frames.setOffset(resumed - host::FrameSampler::frameTimeNs(before));
    frames.runs().clear();
    takeAt(resumed + pc::nsPerSecond / 2);
    EXPECT_EQ(runs(), (std::vector<std::array<uint64_t, 3>>{{before, 36, 3}}));
}

}  // namespace
