/*
 * Checks how separate blocks of samples are joined into one timeline for the listeners. Blocks are
 * played at 8000 Hz from chosen times, and a recorder keeps samples and pauses in one sequence.
 * The time since the last block's end decides the outcome: up to the output's latency the next
 * block joins on, beyond it a gap is counted and a pause inserted, and after a reset there is a
 * pause but no gap.
 */
#include "platform/pc/sound_output.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/pc/machine.h"

namespace {

using pc::nsPerMs;
using pc::nsPerUs;
using pc::TimeNs;

class Recorder : public pc::SoundListener {
  public:
    void samples(std::span<const uint8_t> data, TimeNs) override {
        timeline.insert(timeline.end(), data.begin(), data.end());
    }
    void pause(uint64_t count, TimeNs) override {
        // Pauses go in as zeros, which stay apart from the blocks' values because those start at
        // 1.
        timeline.insert(timeline.end(), count, uint8_t{0});
        ++pauses;
    }
    std::vector<uint8_t> timeline;
    int pauses = 0;
};

constexpr TimeNs period = 125 * nsPerUs;

// Plays a block of length samples of value the way the card does, started at now; gives
// the time of its end (its interrupt).
TimeNs playBlock(pc::SoundOutput& output, TimeNs now, int length, uint8_t value) {
    // The start can lie before now: a block that joins on begins where the last one ended.
    const TimeNs start = output.beginBlock(now, period);
    for (int k = 0; k < length; ++k) {
        output.play(start + k * period, value);
    }
    output.endBlock();
    output.flush();
    return start + length * period;
}

TEST(SoundOutput, BlockStartedInsideTheLatencyContinuesTheTimeline) {
    pc::MachineStats stats;
    pc::SoundOutput output(&stats);
    Recorder recorder;
    output.addListener(&recorder);
    // Ends at 6 ms; the next call comes at 9 ms but its block still starts at 6 ms and ends at 7
    // ms.
    TimeNs end = playBlock(output, 5 * nsPerMs, 8, 1);
    // The handler runs a little late each time; the blocks still join end to end.
    end = playBlock(output, end + 3 * nsPerMs, 8, 2);
    EXPECT_TRUE(output.active(end + output.latency()));
    end = playBlock(output, end + output.latency(), 8, 3);
    std::vector<uint8_t> expected;
    for (int v : {1, 2, 3}) {
        expected.insert(expected.end(), 8, static_cast<uint8_t>(v));
    }
    EXPECT_EQ(recorder.timeline, expected);
    EXPECT_EQ(end, 5 * nsPerMs + 24 * period) << "the rate over the blocks stays exact";
    EXPECT_EQ(output.gaps(), 0u);
    EXPECT_EQ(stats.audioBlocks, 3u);
    EXPECT_EQ(stats.audioGaps, 0u);
    EXPECT_FALSE(output.active(end + output.latency() + 1));
}

TEST(SoundOutput, LateBlockIsAGapAndPausesTheTimelineInMachineTime) {
    pc::MachineStats stats;
    pc::SoundOutput output(&stats);
    Recorder recorder;
    output.addListener(&recorder);
    const TimeNs end = playBlock(output, 0, 4, 1);
    // The whole silence from the last block's end counts, the latency included, not just the 10 ms
    // beyond it.
    const TimeNs late = output.latency() + 10 * nsPerMs;
    playBlock(output, end + late, 4, 2);
    EXPECT_EQ(output.gaps(), 1u);
    EXPECT_EQ(stats.audioGaps, 1u);
    ASSERT_EQ(recorder.pauses, 1);
    const auto pauseSamples = static_cast<std::size_t>(late * 8000 / pc::nsPerSecond);
    EXPECT_EQ(recorder.timeline.size(), 4u + pauseSamples + 4u) << "the pause at 8000 Hz";
    EXPECT_EQ(stats.audioLateSamples, pauseSamples) << "every sample period of the gap";
}

TEST(SoundOutput, BlockAfterAResetIsNoGap) {
    pc::SoundOutput output;
    Recorder recorder;
    output.addListener(&recorder);
    const TimeNs end = playBlock(output, 0, 4, 1);
    output.reset();
    playBlock(output, end + 500 * nsPerMs, 4, 2);
    EXPECT_EQ(output.gaps(), 0u);
    // The silence still reaches the listeners as a pause.
    EXPECT_EQ(recorder.pauses, 1);
}

}  // namespace
