// Headless runs of the PC's Pause key and of a flight recorded with --record-keys and
// replayed with --keys @FILE.
#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace {

using testing_support::passTitleKeys;
using testing_support::readFile;
using testing_support::runBinary;
using testing_support::ScratchFolder;

// The figures of the --stats line.
struct Stats {
    long frames = -1;
    long audioBlocks = -1;
    long gaps = -1;
};
Stats statsOf(const std::string& err) {
    Stats s;
    const auto frames = err.find("stats: frames ");
    const auto blocks = err.find("audio blocks ");
    if (frames == std::string::npos || blocks == std::string::npos) {
        return s;
    }
    s.frames = std::stol(err.substr(frames + 14));
    s.audioBlocks = std::stol(err.substr(blocks + 13));
    s.gaps = std::stol(err.substr(err.find("gaps ", blocks) + 5));
    return s;
}

TEST(PauseKey, HaltsTheFrameLoopWhileTheCardPlaysOnAndTheNextKeyResumes) {
    // The frame loop starts at about 60 s of machine time; the music plays to about 82 s.
    const std::string keys = std::string(passTitleKeys);
    const auto plain =
        runBinary({"--headless", "--keys", keys, "--exit-after", "t70000", "--stats"});
    const auto paused = runBinary({"--headless", "--keys", keys + ",t62000:Pause,t67000:Space",
                                   "--exit-after", "t70000", "--stats"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(paused.status, 0) << paused.err;
    const Stats a = statsOf(plain.err);
    const Stats b = statsOf(paused.err);
    // Five seconds without frames at 70 per second; the card's blocks all came, none late.
    EXPECT_NEAR(static_cast<double>(a.frames - b.frames), 350, 2) << plain.err << paused.err;
    EXPECT_EQ(b.audioBlocks, a.audioBlocks);
    EXPECT_EQ(b.gaps, 0);
}

TEST(KeyRecording, AFlightRecordedAndReplayedGivesTheSameFramesAndTheSameRecord) {
    ScratchFolder scratch;
    const auto first = scratch.path() / "first.keys";
    const auto second = scratch.path() / "second.keys";
    // The key of a pause never reaches the buffer; the keys two frames want wait their turn.
    const std::string keys = std::string(passTitleKeys) +
                             ",f5:Up,f5:Z,f30:Pause,t61000:Space,f40:KP+,f41:Shift+X,f42:0x1A5B,"
                             "f60:Left,f90:F10";
    const auto live = runBinary({"--headless", "--keys", keys, "--record-keys", first.string(),
                                 "--screenshot", "f80=" + (scratch.path() / "live.png").string()});
    ASSERT_EQ(live.status, 0) << live.err;
    // The title screens' keys at the machine time the waits took them (the second wait
    // comes when the title sequence gets there), the flight's at their frames.
    const std::string recorded = readFile(first);
    EXPECT_TRUE(recorded.starts_with("t1000:Space\nt")) << recorded;
    EXPECT_TRUE(
        recorded.ends_with(":Space\nf5:Up\nf6:Z\nf40:KP+\nf41:Shift+X\nf42:0x1A5B\n"
                           "f60:Left\nf90:F10\n"))
        << recorded;
    const auto replay =
        runBinary({"--headless", "--keys", "@" + first.string(), "--record-keys", second.string(),
                   "--screenshot", "f80=" + (scratch.path() / "replay.png").string()});
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(readFile(second), readFile(first));
    const std::string shot = readFile(scratch.path() / "live.png");
    EXPECT_FALSE(shot.empty());
    EXPECT_EQ(readFile(scratch.path() / "replay.png"), shot);

    const auto missing =
        runBinary({"--headless", "--keys", "@" + (scratch.path() / "none").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("no such file"), std::string::npos) << missing.err;
    const auto unwritable =
        runBinary({"--headless", "--record-keys", (scratch.path() / "no/such/dir/k").string()});
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_NE(unwritable.err.find("--record-keys: cannot create"), std::string::npos)
        << unwritable.err;
}

}  // namespace
