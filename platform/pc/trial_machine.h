// A machine of its own, apart from any run, to try the program's code on: the launcher's
// early look at the demo's files, the page's picked files, the fuzz targets and the tests.
// It is current while it lives; no frontend and no pacer, so its time passes as fast as the
// host allows. Its console keeps what the program writes, and its lines come from a list,
// then the end of input: a prompt with no line left is declined at once.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc/machine.h"

namespace pc {

class KeptConsole : public Console {
  public:
    void write(std::string_view text) override { output += text; }
    Input takeLine(std::string& line) override;

    std::string output;
    std::deque<std::string> input;
};

class TrialMachine {
  public:
    explicit TrialMachine(MachineConfig config = {});
    TrialMachine(const TrialMachine&) = delete;
    TrialMachine& operator=(const TrialMachine&) = delete;

    // Runs body (a reader, a procedure of the program); gives the exit status when the
    // program ended inside it.
    std::optional<int> run(const std::function<void()>& body);

    Machine machine;
    KeptConsole console;

  private:
    MachineScope scope_;
};

}  // namespace pc
