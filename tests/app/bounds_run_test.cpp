// Input that has no end, or too much of it, through the real binary: the launcher stops
// reading at its bound and says so in one line, and what it quotes back of the input is
// cut short with its control bytes escaped.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/host/host_tools.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::binaryPath;
using testing_support::ScratchFolder;

// stderr as a terminal would show it: no byte that moves the cursor or sets a colour, no
// line longer than a message line.
void expectPlainLines(const std::string& err) {
    EXPECT_EQ(std::count_if(err.begin(), err.end(),
                            [](char c) {
                                const auto b = static_cast<unsigned char>(c);
                                return (b < 0x20 && c != '\n') || b == 0x7F;
                            }),
              0)
        << err;
    std::size_t start = 0;
    for (std::size_t end = err.find('\n'); end != std::string::npos;
         start = end + 1, end = err.find('\n', start)) {
        EXPECT_LE(end - start, 160u) << err.substr(start, 200);
    }
}

TEST(InputBounds, EndlessOrHugeInputStopsAtItsBoundWithAClearLine) {
    ScratchFolder scratch;
    const auto bigKeys = scratch.path() / "big.keys";
    { std::ofstream(bigKeys) << "t1:Space\n"; }
    std::filesystem::resize_file(bigKeys, 17u << 20);
    const auto noSetup = scratch.path() / "c";
    std::filesystem::create_directories(noSetup);
    const std::string longKey = "t1:\x1b[2J\x1b[31m" + std::string(5000, 'A');
    struct Case {
        const char* name;
        std::string stdinCommand;  // a shell command whose output is the run's stdin
        std::vector<std::string> args;
        int status;
        std::string err;  // a line stderr holds
    };
    const Case cases[] = {
        {"a key file past its bound",
         "",
         {"--keys", "@" + bigKeys.string()},
         2,
         "taedquen: --keys @" + bigKeys.string() + ": larger than a key file can be (16 MiB)\n"},
        {"a long key name with escape sequences",
         "",
         {"--keys", longKey},
         2,
         "taedquen: --keys: unknown key \"\\x1B[2J\\x1B[31m" + std::string(31, 'A') +
             "...\" in the key script\n"},
        {"a moment with a terminal's title sequence",
         "",
         {"--keys", "t1\x1b]0;x\x07:Esc"},
         2,
         "\"t1\\x1B]0;x\\x07\" is not fN or tN"},
        // A prompt whose reply never ends: 4096 bytes of it are taken, then the input ends
        // (the line read keeps 255 characters, n...: declined).
        {"stdin without a line end",
         "tr '\\0' n < /dev/zero",
         {"--drive", "C=" + noSetup.string()},
         0,
         "taedquen: stdin: a line longer than 4096 bytes; the input ends there\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string command = c.stdinCommand.empty() ? "exec" : c.stdinCommand + " | exec";
        // A run that never ends fails here instead of holding the suite up.
        command += " timeout 60 \"$0\" --headless \"$@\"";
        std::vector<std::string> argv = {"sh", "-c", command, binaryPath().string()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto run = host_tests::runProcess(argv, scratch.path());
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        expectPlainLines(run.err);
    }
}

}  // namespace
