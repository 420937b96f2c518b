// The real binary at a terminal (a pseudo-terminal): Ctrl+C typed there ends the run, and
// the terminal's "^C" is followed by a line end, so that what comes next (the shell's
// prompt) starts on a line of its own.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/test_machine.h"

namespace {

// What the terminal shows, read until the program closes it (boundedly) or until `until`.
std::string readTerminal(int terminal, const std::string& until = {}) {
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline &&
           (until.empty() || seen.find(until) == std::string::npos)) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) {
            continue;
        }
        char chunk[256];
        const ssize_t got = ::read(terminal, chunk, sizeof chunk);
        if (got <= 0) {
            break;  // the program has ended: its side of the terminal is closed
        }
        seen.append(chunk, static_cast<std::size_t>(got));
    }
    return seen;
}

TEST(TerminalEcho, CtrlCTypedAtTheTerminalEndsItsLine) {
    const std::string binary = testing_support::binaryPath().string();
    int terminal = -1;
    // F8 during the start-up pause holds the program at its prompt.
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execl(binary.c_str(), binary.c_str(), "--headless", "--keys", "t100:F8", nullptr);
        ::_exit(127);
    }
    const std::string prompt = "Program Stopped! Press Enter To Continue.";
    ASSERT_NE(readTerminal(terminal, prompt).find(prompt), std::string::npos);
    ASSERT_EQ(::write(terminal, "\x03", 1), 1);  // Ctrl+C, as typed
    const std::string after = readTerminal(terminal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(terminal);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const auto echo = after.find("^C");
    ASSERT_NE(echo, std::string::npos) << after;
    EXPECT_EQ(after.substr(echo, 4), "^C\r\n") << after;
}

}  // namespace
