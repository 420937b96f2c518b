// Headless runs of the PC's Pause key and of a flight recorded with --record-keys and
// replayed with --keys @FILE, also one that something outside the program ended.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "tests/host/host_tools.h"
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
    std::string machineSeconds;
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
    const auto machine = err.find("machine ", frames);
    s.machineSeconds = err.substr(machine + 8, err.find(' ', machine + 8) - machine - 8);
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
    // The title screens' keys where they were typed, the flight's at the frames that took
    // them; the Pause key, and the key that ended its hold, where they were typed.
    const std::string recorded = readFile(first);
    EXPECT_TRUE(recorded.starts_with("t1000:Space\nt1000:Space\nf5:Up\nf6:Z\nt")) << recorded;
    EXPECT_TRUE(
        recorded.ends_with(":Pause\nt61000:Space\nf40:KP+\nf41:Shift+X\nf42:0x1A5B\n"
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

// A run ended from outside the program: the key record says where and how (after a frame
// for an end at a frame's copy, else the service point that took the request), and its
// replay ends there by itself, with the same frames at the same machine time.
TEST(KeyRecording, ARunEndedFromOutsideEndsItsReplayWhereItEnded) {
    ScratchFolder scratch;
    const std::string keys = std::string(passTitleKeys) + ",f5:Up,f8:Z";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool terminated;  // by SIGTERM once the frame loop has taken its keys
        std::string endComment;
    };
    const Case cases[] = {
        {"--exit-after", {"--exit-after", "f100"}, false, "  # ended by --exit-after\n"},
        {"SIGTERM", {}, true, "  # ended by SIGTERM\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = scratch.path() / (std::string(c.name) + ".keys");
        std::vector<std::string> argv = {testing_support::binaryPath().string(),
                                         "--headless",
                                         "--stats",
                                         "--keys",
                                         keys,
                                         "--record-keys",
                                         record.string()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        host_tests::Process live(argv, scratch.path());
        if (c.terminated) {
            for (int i = 0; i < 400 && readFile(record).find("f8:Z") == std::string::npos; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
            ::kill(live.pid(), SIGTERM);
        }
        const auto ran = live.wait();
        ASSERT_EQ(ran.status, 0) << ran.err;
        const long frames = statsOf(ran.err).frames;
        ASSERT_GE(frames, 8) << ran.err;
        const std::string recorded = readFile(record);
        EXPECT_TRUE(recorded.ends_with(":end" + c.endComment)) << recorded;
        const std::string end = recorded.substr(recorded.find("\nf8:Z\n") + 6);
        if (c.terminated) {
            EXPECT_TRUE(end.starts_with("t")) << recorded;
        } else {
            EXPECT_EQ(end, "f" + std::to_string(frames) + ":end" + c.endComment);
        }

        // The replay ends itself where the run ended (a safety end far behind it).
        const auto replay = runBinary({"--headless", "--stats", "--keys", "@" + record.string(),
                                       "--exit-after", "f" + std::to_string(frames + 700)});
        ASSERT_EQ(replay.status, 0) << replay.err;
        EXPECT_EQ(statsOf(replay.err).frames, frames) << replay.err;
        EXPECT_EQ(statsOf(replay.err).machineSeconds, statsOf(ran.err).machineSeconds);
    }
}

}  // namespace
