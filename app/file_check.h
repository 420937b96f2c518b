// The launcher's early look at the files the demo will read: the setup file, the music,
// the graphics folder's files and the two models, read by the demo's own readers on a
// machine of their own before the run starts, so that what will go wrong a minute later
// (after the title sequence) is said at once. The run itself is not touched: the demo
// still reads every file where and when it does, and says what it says.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/host/output_files.h"
#include "platform/pc/trial_machine.h"

namespace app {

// How much of a host path a line on a terminal shows (its end), and a window's title.
inline constexpr std::size_t terminalPathLength = 40;
inline constexpr std::size_t wholePathLength = 4096;
inline constexpr std::size_t hostFilesUnnamed = 0;

// The machine the demo's readers are tried on apart from the run (trial_machine.h), with the
// run's drives.
struct ReaderMachine : pc::TrialMachine {
    explicit ReaderMachine(const std::vector<host::MappedDrive>& drives);
};

// One line for each file the demo will stumble on, naming its DOS path and the host file
// behind it (the last pathLength characters of it), with the demo's own message and the
// readers' notes; empty when all is well. soundCard: whether the machine has a card
// (without one the music is never opened). pathLength hostFilesUnnamed leaves the host files
// out, for a visitor to whom the drives are the page's own (the DOS paths alone).
std::vector<std::string> checkDemoFiles(const std::vector<host::MappedDrive>& drives,
                                        bool soundCard,
                                        std::size_t pathLength = terminalPathLength);

}  // namespace app
