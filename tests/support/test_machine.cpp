/*
 * Gives tests scratch folders, the bundled data and runs of the real binary as a separate process.
 * A run forks, sends the child's stdout and stderr into files of a scratch folder, execs the
 * binary, reaps it with waitpid and then reads both files back as strings, since the folder goes
 * when the call returns. The two kinds of run differ in stdin: one takes its input from a file or
 * from a pipe held open, the other polls the growing stdout file to decide when to type.
 */
#include "tests/support/test_machine.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

namespace testing_support {

pc::MachineConfig TestMachine::testConfig() {
    pc::MachineConfig config;
    config.framesPerSecond = 70.0;
    // A test that waits for a key nobody gives ends instead of hanging.
    config.idleWithoutInputLimitNs = 120 * pc::nsPerSecond;
    return config;
}

// The process id keeps test processes running side by side apart, and the counter keeps folders of
// one process apart. Outside a running test there is no test info, and the name falls back to
// "scratch".
ScratchFolder::ScratchFolder() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
    // Names of parameterized tests contain slashes, which would otherwise become nested folders.
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    path_ = std::filesystem::temp_directory_path() /
            ("taedquen-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + name);
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    // With an error code a failed removal is not thrown; an exception leaving a destructor would
    // end the whole test process.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::filesystem::path ScratchFolder::write(const std::string& relative,
                                           std::string_view bytes) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::filesystem::path bundledData() {
    return TAEDQUEN_DATA_DIR;
}

std::filesystem::path binaryPath() {
    return TAEDQUEN_BINARY;
}

// The search resumes one character after each hit, so overlapping matches count: "aa" stands twice
// in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

// In a forked child: stdout and stderr into the files, then the binary with args.
[[noreturn]] void execBinaryInChild(const std::vector<std::string>& args,
                                    const std::filesystem::path& outFile,
                                    const std::filesystem::path& errFile) {
    std::freopen(outFile.c_str(), "wb", stdout);
    std::freopen(errFile.c_str(), "wb", stderr);
    // execv wants a null-terminated array of mutable pointers. They point into binary and args,
    // which both live until the exec replaces the process.
    std::vector<char*> argv;
    const std::string binary = binaryPath().string();
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // Reached when execv fails. _exit skips the exit handlers and stream buffers copied from the
    // test process, and 127 is the status a shell gives for a command it cannot find.
    _exit(127);
}

}  // namespace

BinaryRun runBinary(const std::vector<std::string>& args, const std::string& stdinText,
                    bool inputHeldOpen) {
    ScratchFolder io;
    const auto inFile = io.write("stdin.txt", stdinText);
    const auto outFile = io.path() / "stdout.txt";
    const auto errFile = io.path() / "stderr.txt";
    BinaryRun run;
    int pipeEnds[2] = {-1, -1};
    // If no pipe can be made, the result keeps its initial status of -1 and nothing is forked.
    if (inputHeldOpen && pipe(pipeEnds) != 0) {
        return run;
    }
    const pid_t child = fork();
    if (child == 0) {
        if (inputHeldOpen) {
            dup2(pipeEnds[0], STDIN_FILENO);
            close(pipeEnds[0]);
            // The child drops its copy of the write end, since a pipe reports end of file once no
            // writer is left.
            close(pipeEnds[1]);
        } else {
            std::freopen(inFile.c_str(), "rb", stdin);
        }
        execBinaryInChild(args, outFile, errFile);
    }
    if (inputHeldOpen) {
        close(pipeEnds[0]);
        // A run that ends before reading must not end the test with SIGPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        if (!stdinText.empty() && write(pipeEnds[1], stdinText.data(), stdinText.size()) < 0) {
            run.err = "cannot write the input";
        }
    }
    int status = 0;
    // The write end is still open here, so the binary sees no end of input while it runs; it has
    // to end for some other reason.
    waitpid(child, &status, 0);
    if (inputHeldOpen) {
        close(pipeEnds[1]);
    }
    // A run killed by a signal gets 128 plus the signal's number, as in a shell: SIGSEGV (11)
    // gives 139.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = readFile(outFile);
    run.err = readFile(errFile);
    return run;
}

TypedRun runBinaryTypingAfter(const std::vector<std::string>& args, const std::string& shown,
                              const std::string& instead, const std::string& line, int holdMs) {
    ScratchFolder io;
    const auto outFile = io.path() / "stdout.txt";
    const auto errFile = io.path() / "stderr.txt";
    int toStdin[2];
    if (pipe(toStdin) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(toStdin[0], STDIN_FILENO);
        close(toStdin[0]);
        close(toStdin[1]);
        execBinaryInChild(args, outFile, errFile);
    }
    close(toStdin[0]);
    TypedRun run;
    int status = 0;
    bool ended = false;
    // Up to 12,000 polls of 5 ms. The time spent reading the file is not counted, so the real
    // limit is somewhat longer than a minute. After it the line is typed all the same, with shown
    // left false.
    for (int waitedMs = 0; waitedMs < 60'000; waitedMs += 5) {
        // The end of the run is tested before its output, so shown stays false for a run found
        // ended here, whatever it printed last.
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
        const std::string out = readFile(outFile);
        if (out.find(shown) != std::string::npos) {
            run.shown = true;
            break;
        }
        if (out.find(instead) != std::string::npos) {
            break;
        }
        usleep(5000);
    }
    if (run.shown) {
        usleep(static_cast<useconds_t>(holdMs) * 1000);
        // A successful waitpid reaps the child and fills status. ended records that, so the
        // blocking wait further down is skipped for a child already gone.
        ended = waitpid(child, &status, WNOHANG) == child;
        run.runningWhenTyped = !ended;
    }
    // The run may have ended already: a write into the closed pipe must not end the test.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    if (!ended) {
        [[maybe_unused]] const ssize_t written = write(toStdin[1], line.data(), line.size());
    }
    // Closing the last write end gives the binary end of file after the typed line.
    close(toStdin[1]);
    std::signal(SIGPIPE, previous);
    if (!ended) {
        waitpid(child, &status, 0);
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = readFile(outFile);
    run.err = readFile(errFile);
    return run;
}

void copyBundledDriveC(const ScratchFolder& folder, const std::map<int, std::string>& setupLines) {
    namespace fs = std::filesystem;
    fs::copy(bundledData() / "c", folder.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::string setup = readFile(folder.path() / "SetupC.ini");
    std::string changed;
    int number = 1;
    for (std::size_t at = 0; at < setup.size(); ++number) {
        // A last line without CR LF ends at the text's size, and at then passes the size and stops
        // the loop; that line gains a CR LF in the copy.
        const std::size_t end = std::min(setup.find("\r\n", at), setup.size());
        const auto replaced = setupLines.find(number);
        // A replacement fills the place of its line, so later numbers do not shift; an empty one
        // leaves an empty line. Numbers beyond the last line have no effect.
        changed += replaced != setupLines.end() ? replaced->second : setup.substr(at, end - at);
        changed += "\r\n";
        at = end + 2;
    }
    folder.write("SetupC.ini", changed);
}

}  // namespace testing_support
