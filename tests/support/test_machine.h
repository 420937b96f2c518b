// What the tests share: a fresh machine (headless: no pacer) with its console's transcript
// and a port trace; a run of a program procedure until it ends; runs of the real binary; and
// scratch folders made inside the test.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/trial_machine.h"

namespace testing_support {

// The machine to try the program on (trial_machine.h), with a port trace, and a limit on
// waits for input that nothing gives.
class TestMachine : public pc::TrialMachine {
  public:
    explicit TestMachine(pc::MachineConfig config = testConfig()) : TrialMachine(config) {}
    static pc::MachineConfig testConfig();

    std::vector<pc::PortAccess> trace;

    void traceOn() { machine.ports().attachTrace(&trace); }
};

// A folder under the test's temporary directory, removed when it goes.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes bytes to a file below the folder (folders made as needed).
    std::filesystem::path write(const std::string& relative, std::string_view bytes) const;

  private:
    std::filesystem::path path_;
};

struct BinaryRun {
    int status = -1;
    std::string out;
    std::string err;
};
// Runs the taedquen binary with args, feeding stdinText; stdout and stderr are captured.
// With inputHeldOpen, stdin is a pipe that stays open (after stdinText) until the run
// ends, as a terminal nobody types into.
BinaryRun runBinary(const std::vector<std::string>& args, const std::string& stdinText = "",
                    bool inputHeldOpen = false);

// Runs the binary with its stdin on a pipe. Once its stdout shows `shown`, waits holdMs of
// host time, notes whether the run still goes on, then types line into stdin and closes it.
// When the stdout shows `instead` first, types the line at once.
struct TypedRun : BinaryRun {
    bool shown = false;
    bool runningWhenTyped = false;
};
TypedRun runBinaryTypingAfter(const std::vector<std::string>& args, const std::string& shown,
                              const std::string& instead, const std::string& line, int holdMs);

// Copies the bundled drive C: into folder, with the setup file's lines (counted from 1)
// changed as given.
void copyBundledDriveC(const ScratchFolder& folder, const std::map<int, std::string>& setupLines);

// Key script entries that pass the title sequence's two key waits.
inline constexpr const char* passTitleKeys = "t1000:Space,t1000:Space";

// The whole content of a file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& file);
// How many times part stands in text (a message said once, say).
std::size_t occurrences(const std::string& text, const std::string& part);

std::filesystem::path bundledData();  // the repository's data/ folder
std::filesystem::path binaryPath();

}  // namespace testing_support
