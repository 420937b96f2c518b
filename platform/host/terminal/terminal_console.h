// The program's text console on the terminal: messages on stdout; lines read from stdin
// (typed in the terminal, or piped), end of input reading as an empty line. Ctrl+C and the
// other end signals (end_signals.h) ask the program to end at the next service point.
#pragma once

#include <string>

#include "platform/pc/machine.h"

namespace host {

class TerminalConsole : public pc::Console, public pc::Frontend {
  public:
    TerminalConsole();
    ~TerminalConsole() override;

    void clear() override;
    void write(std::string_view text) override;
    bool readLine(pc::Machine& machine, std::string& line) override;

    // Frontend: turns an end signal into a break request.
    void service(pc::Machine& machine) override;

  private:
    std::string pending_;  // bytes read past the last line end
    bool endOfInput_ = false;
    unsigned endRequestsSeen_ = 0;
};

}  // namespace host
