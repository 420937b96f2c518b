// The terminal side of the program's text console: what the program writes on the text
// screen is mirrored on stdout (the terminal itself is never cleared); lines from stdin
// (typed in the terminal, or piped) are handed to line reads, which type them into the
// BIOS buffer. Ctrl+C and the other end signals (end_signals.h) ask the program to end at
// the next service point.
#pragma once

#include <string>

#include "platform/pc/machine.h"

namespace host {

class TerminalConsole : public pc::Console, public pc::Frontend {
  public:
    // The longest line taken from stdin, as a terminal's line editor allows: the line read
    // keeps 255 characters of it anyway.
    static constexpr std::size_t maxLineBytes = 4096;

    TerminalConsole();
    ~TerminalConsole() override;

    void write(std::string_view text) override;
    Input takeLine(std::string& line) override;
    void awaitInput(pc::TimeNs hostTimeoutNs) override;
    // Part of a line has come without its end (a pipe). A terminal's line editing gives a
    // line only with its Enter: there the typing counts from the Enter.
    bool lineUnderWay() const override;

    // Frontend: turns an end signal into a break request.
    void service(pc::Machine& machine) override;

  private:
    // Reads what stdin has now, waiting up to timeoutMs for it.
    void readInput(int timeoutMs);

    std::string pending_;  // bytes read past the last line end
    bool endOfInput_ = false;
    unsigned endRequestsSeen_ = 0;
};

}  // namespace host
