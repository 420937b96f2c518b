// Headless, the key script and the terminal are two keyboards, through the real binary: an
// ended stdin types nothing more, so a prompt takes the script's keys still due; while a
// person can type (a pipe kept open, a terminal), the script's keys come at their moments
// of the person's time, never by a clock that ran ahead, and not while a line is under way.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "tests/support/test_machine.h"

namespace {

using testing_support::ScratchFolder;
using namespace std::chrono_literals;

enum class Stdin { ended, pipe, terminal };

struct Typed {
    std::chrono::milliseconds after;  // from the prompt's showing (or the last part)
    std::string text;
};

// What the run shows before the typing starts: on stdout, or on stderr.
struct Shown {
    std::string text = "Continue y/n ?";
    bool onStderr = false;
};

// The binary with stdin at its end, on a pipe or on a terminal (a pseudo-terminal in its
// line-editing mode); once it shows what it is to show, types the parts at their times and
// then ends the input. Gives what the run wrote on stdout and stderr and its status.
testing_support::BinaryRun runTyping(const std::vector<std::string>& args, Stdin kind,
                                     const std::vector<Typed>& parts, const ScratchFolder& scratch,
                                     const Shown& shown = {}) {
    testing_support::BinaryRun run;
    int ours = -1;
    int theirs = -1;
    if (kind == Stdin::pipe) {
        int ends[2];
        if (::pipe(ends) != 0) {
            return run;
        }
        theirs = ends[0];
        ours = ends[1];
    } else if (kind == Stdin::terminal) {
        ours = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (ours < 0 || ::grantpt(ours) != 0 || ::unlockpt(ours) != 0) {
            return run;
        }
        theirs = ::open(::ptsname(ours), O_RDWR | O_NOCTTY);
    } else {
        theirs = ::open("/dev/null", O_RDONLY);
    }
    const auto out = scratch.path() / "stdout.txt";
    const auto err = scratch.path() / "stderr.txt";
    const std::string binary = testing_support::binaryPath().string();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(theirs, 0);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, 1);
        ::dup2(e, 2);
        std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(theirs);
    // A run that ends before reading must not end the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    if (ours >= 0) {
        const auto& watched = shown.onStderr ? err : out;
        for (int i = 0;
             i < 400 && testing_support::readFile(watched).find(shown.text) == std::string::npos;
             ++i) {
            std::this_thread::sleep_for(5ms);
        }
        for (const Typed& part : parts) {
            std::this_thread::sleep_for(part.after);
            // A run that has ended takes nothing: what it wrote tells.
            [[maybe_unused]] const ssize_t written =
                ::write(ours, part.text.data(), part.text.size());
        }
        if (kind == Stdin::terminal) {
            // The terminal's end of input, as Ctrl+D at the start of a line gives it.
            std::this_thread::sleep_for(100ms);
            [[maybe_unused]] const ssize_t written = ::write(ours, "\x04", 1);
        }
    }
    int status = 0;
    for (int i = 0; i < 3000 && ::waitpid(child, &status, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    if (::waitpid(child, &status, WNOHANG) == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    if (ours >= 0) {
        ::close(ours);
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = testing_support::readFile(out);
    run.err = testing_support::readFile(err);
    return run;
}

TEST(HeadlessInput, TheKeyScriptAndTheTerminalAreTwoKeyboards) {
    ScratchFolder scratch;
    // The bundled C: drive without its setup file: the demo asks "Continue y/n ?" at once.
    const auto drive = scratch.path() / "c";
    std::filesystem::create_directories(drive);
    std::filesystem::copy(testing_support::bundledData() / "c" / "TaEdQuen", drive / "TaEdQuen");
    const std::string asked = "C:\\SetupC.ini not found!\nContinue y/n ?";
    const std::string goesOn = "\nDSP sucsessfully find!\n";
    struct Case {
        const char* name;
        Stdin kind;
        std::string keys;
        std::vector<Typed> typed;
        std::string out;  // what stdout holds after the prompt
    };
    const Case cases[] = {
        // Nothing more from stdin: the script's answer, due at 0.5 s.
        {"stdin at its end, the script answers",
         Stdin::ended,
         "t500:y,t500:Enter",
         {},
         "y\n" + goesOn},
        {"stdin at its end, nothing due", Stdin::ended, "", {}, ""},
        // The person's "y" has come, its line end not yet: the title keys at 1 s wait.
        {"a pipe, a line under way",
         Stdin::pipe,
         "t1000:Space,t1000:Space",
         {{0ms, "y"}, {300ms, "\n"}},
         goesOn},
        // A terminal gives the line with its Enter, 0.3 s on: before the title keys' time.
        {"a terminal", Stdin::terminal, "t1000:Space,t1000:Space", {{300ms, "y\n"}}, goesOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--headless", "--drive", "C=" + drive.string(),
                                         "--exit-after", "t2000"};
        if (!c.keys.empty()) {
            args.insert(args.end(), {"--keys", c.keys});
        }
        const auto run = runTyping(args, c.kind, c.typed, scratch);
        EXPECT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(run.out.starts_with(asked)) << run.out;
        const std::string after = run.out.substr(asked.size());
        if (c.out.empty()) {
            EXPECT_EQ(after, "") << "the prompt was not declined at once";
        } else {
            EXPECT_TRUE(after.starts_with(c.out)) << after;
        }
    }
}

// Headless at a terminal, a line typed there reaches the title screens' key waits too,
// its Enter passing each, and the run waits for the person (said once) rather than ending
// as one that waits for input nothing will bring; the end of the terminal's input ends that.
TEST(HeadlessInput, TheTerminalsEnterPassesTheTitleScreens) {
    ScratchFolder scratch;
    const auto keys = scratch.path() / "taken.keys";
    const Shown note{
        "taedquen: the demo waits for a key: Enter here passes it (Ctrl+D: no more "
        "input, Ctrl+C: the end)\n",
        true};
    struct Case {
        const char* name;
        std::string typed;
        int status;
        std::string taken;  // the keys the demo took, as the key record names them
    };
    const Case cases[] = {
        {"two lines, one for each title screen", "\n\n", 0, ":Enter\nt"},
        {"the end of the input at once", "\x04", 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run =
            runTyping({"--headless", "--exit-after", "f10", "--record-keys", keys.string()},
                      Stdin::terminal, {{0ms, c.typed}}, scratch, note);
        EXPECT_EQ(run.status, c.status) << run.err;
        const auto said = run.err.find(note.text);
        ASSERT_NE(said, std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(note.text, said + 1), std::string::npos) << "said twice";
        const std::string taken = testing_support::readFile(keys);
        if (c.status == 0) {
            // Both Enter keys taken before the frame loop, and its tenth frame reached.
            EXPECT_NE(taken.find(c.taken), std::string::npos) << taken;
            EXPECT_EQ(std::count(taken.begin(), taken.end(), '\n'), 3) << taken;
            EXPECT_TRUE(taken.ends_with("f10:end  # ended by --exit-after\n")) << taken;
        } else {
            EXPECT_NE(run.err.find("waits for input that nothing will give"), std::string::npos)
                << run.err;
        }
    }
}

}  // namespace
