// The writer to the encoder against a reader that never reads: it never waits without
// bound, and an end request keeps it from holding the run up.
#include "platform/host/record/ffmpeg_process.h"

#include <gtest/gtest.h>

#include <csignal>

#include "platform/host/terminal/end_signals.h"

namespace {

using namespace std::chrono_literals;

// A child that takes nothing on its descriptors and would live for a minute.
std::unique_ptr<host::FfmpegProcess> startSleeper(std::string& error) {
    return host::FfmpegProcess::start("/bin/sleep", {"60"}, true, error, 300ms);
}

TEST(FfmpegProcess, AReaderThatTakesNothingIsGivenUpAfterTheStallLimit) {
    std::string error;
    auto process = startSleeper(error);
    ASSERT_TRUE(process) << error;
    const std::vector<uint8_t> frame(640 * 480 * 3);
    bool written = true;
    for (int i = 0; i < 100 && written; ++i) {
        written = process->writeVideo(frame);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(process->error(), "ffmpeg has taken nothing for 0.3 s: the file is incomplete");
    // The sleeper is killed, not waited for, and the reason stays.
    EXPECT_FALSE(process->finish());
    EXPECT_EQ(process->error(), "ffmpeg has taken nothing for 0.3 s: the file is incomplete");
}

TEST(FfmpegProcess, AfterAnEndRequestTheRunsWritesQueueInsteadOfWaiting) {
    host::installEndSignals();
    std::string error;
    auto process = startSleeper(error);
    ASSERT_TRUE(process) << error;
    std::raise(SIGUSR1);
    const std::vector<uint8_t> frame(640 * 480 * 3);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(process->writeVideo(frame)) << process->error();
        ASSERT_TRUE(process->writeAudio(frame)) << process->error();
    }
    // The finish still waits, bounded, for what is queued.
    EXPECT_FALSE(process->finish());
    EXPECT_EQ(process->error(), "ffmpeg has taken nothing for 0.3 s: the file is incomplete");
    host::restoreEndSignals();
}

}  // namespace
