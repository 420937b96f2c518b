// The signals that end a run, sent to the real binary at a prompt after the music has
// started: each ends it through the program's exit, with the capture's WAV header saying
// what the file holds.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "tests/host/host_tools.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::ScratchFolder;

using host_tests::wavDataBytes;

// The binary in folder with stdin a pipe that stays open; stdout into a pipe too, whose
// reading end the caller may close.
struct PromptRun {
    pid_t pid = -1;
    int input = -1;   // the program's stdin, ours to write
    int output = -1;  // the program's stdout, ours to read

    PromptRun(const std::vector<std::string>& args, const std::filesystem::path& folder) {
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) {
            return;
        }
        const std::string binary = testing_support::binaryPath().string();
        pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            const int err = ::open("/dev/null", O_WRONLY);
            ::dup2(err, 2);
            if (::chdir(folder.c_str()) != 0) {
                ::_exit(126);
            }
            std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
            for (const std::string& a : args) {
                argv.push_back(const_cast<char*>(a.c_str()));
            }
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input = in[1];
        output = out[0];
    }
    ~PromptRun() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            wait();
        }
        for (int fd : {input, output}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    // The exit status, or 128 + the signal that killed it.
    int wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

// Reads the program's stdout until text appears (boundedly).
bool waitForOutput(int output, const std::string& text) {
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{output, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) {
            continue;
        }
        char chunk[256];
        const ssize_t got = ::read(output, chunk, sizeof chunk);
        if (got <= 0) {
            return false;
        }
        seen.append(chunk, static_cast<std::size_t>(got));
    }
    return seen.find(text) != std::string::npos;
}

// F8 during the start-up pause holds the program at a prompt, the music playing.
const std::vector<std::string> heldAtThePrompt = {"--headless", "--keys", "t100:F8", "--audio-out",
                                                  "capture.wav"};
const std::string prompt = "Program Stopped! Press Enter To Continue.";

TEST(EndSignals, EachEndsTheRunThroughItsExitWithTheCaptureFinished) {
    for (const int signal : {SIGHUP, SIGQUIT, SIGUSR1, SIGTERM, SIGINT, SIGPIPE}) {
        SCOPED_TRACE(::strsignal(signal));
        ScratchFolder scratch;
        PromptRun run(heldAtThePrompt, scratch.path());
        ASSERT_GT(run.pid, 0);
        ASSERT_TRUE(waitForOutput(run.output, prompt));
        ::kill(run.pid, signal);
        EXPECT_EQ(run.wait(), 0);
        EXPECT_GT(wavDataBytes(scratch.path() / "capture.wav"), 4096);
    }
}

TEST(EndSignals, StdoutIntoAClosedPipeEndsTheRunThroughItsExit) {
    // Without its ship model the program ends with a message after the title sequence.
    ScratchFolder drive;
    std::filesystem::copy(testing_support::bundledData() / "c", drive.path(),
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove(drive.path() / "TaEdQuen" / "ship.asc");
    PromptRun run(
        {"--headless", "--drive", "C=" + drive.path().string(), "--keys",
         std::string("t100:F8,") + testing_support::passTitleKeys, "--audio-out", "capture.wav"},
        drive.path());
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(waitForOutput(run.output, prompt));
    ::close(run.output);
    run.output = -1;
    // Enter ends the hold; the message at the end meets the closed pipe.
    ASSERT_EQ(::write(run.input, "\n", 1), 1);
    EXPECT_EQ(run.wait(), 0);
    EXPECT_GT(wavDataBytes(drive.path() / "capture.wav"), 4096);
}

}  // namespace

namespace {

uint32_t le32At(const std::string& bytes, std::size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

// SIGKILL ends the process before any code of its own runs: nothing is finished, but the
// capture's header says what the file held a second before, so it plays to there.
TEST(EndSignals, AfterSigkillTheCapturePlaysToItsLastSecond) {
    ScratchFolder scratch;
    PromptRun run(heldAtThePrompt, scratch.path());
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(waitForOutput(run.output, prompt));
    // The music plays on at the prompt, in the host's time while stdin can still type: until
    // the capture's header counts a second of it.
    const auto capture = scratch.path() / "capture.wav";
    ASSERT_TRUE(host_tests::waitUntil(
        [&] {
            const std::string bytes = testing_support::readFile(capture);
            return bytes.size() >= 44 && le32At(bytes, 40) >= 8000;
        },
        std::chrono::seconds(60)))
        << "the capture's header never counted a second of sound";
    ::kill(run.pid, SIGKILL);
    EXPECT_EQ(run.wait(), 128 + SIGKILL);
    const std::string bytes = testing_support::readFile(capture);
    ASSERT_GE(bytes.size(), 44u);
    auto le32 = [&](std::size_t at) { return le32At(bytes, at); };
    const uint32_t data = le32(40);
    EXPECT_GE(data, 8000u) << "a second of sound at least";
    EXPECT_LE(44 + data, bytes.size());
    EXPECT_EQ(le32(4), 36 + data + (data & 1));
}

}  // namespace
