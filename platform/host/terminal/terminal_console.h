// The terminal side of the program's text console: what the program writes on the text
// screen is mirrored on stdout (the terminal itself is never cleared); lines from stdin
// (typed in the terminal, or piped) are handed to line reads, which type them into the
// BIOS buffer. Ctrl+C and the other end signals (end_signals.h) ask the program to end at
// the next service point.
//
// When stdin is a terminal, a line typed there reaches the program's key waits too (a
// title screen's): its characters and its Enter are typed into the BIOS buffer, so Enter
// passes the wait, in the window and headless alike. Headless, while no other keyboard
// can bring a key (no key of the script due), the terminal paces the wait: machine time
// passes no faster than the host's while the person may type, and the run waits for them
// (said once on stderr) instead of ending as one that waits for input that nothing will
// give; the end of the terminal's input (Ctrl+D) ends that.
//
// While a line read waits and no window paces the machine, the terminal does: machine
// time passes no faster than host time since the read began, and stands while part of a
// line has come without its end (a pipe; a terminal's own line editing gives a line only
// with its Enter).
#pragma once

#include <chrono>
#include <string>

#include "platform/pc/machine.h"

namespace host {

class TerminalConsole : public pc::Console, public pc::Frontend, private pc::Pacer {
  public:
    // The longest line taken from stdin, as a terminal's line editor allows: the line read
    // keeps 255 characters of it anyway.
    static constexpr std::size_t maxLineBytes = 4096;

    TerminalConsole();
    ~TerminalConsole() override;

    void write(std::string_view text) override;
    Input takeLine(std::string& line) override;
    pc::Pacer* linePacer(pc::TimeNs nowNs) override;

    // Frontend: turns an end signal into a break request; types a line into a key wait.
    void service(pc::Machine& machine) override;
    pc::TimeNs nextEventTime(const pc::Machine& machine) const override;

  private:
    pc::TimeNs pace(pc::Machine& machine, pc::TimeNs now, pc::TimeNs target,
                    bool forInput) override;
    void whilePaused(pc::Machine& machine) override;
    bool inputWaiting() const override;
    // Reads what stdin has now, waiting up to timeoutMs for it.
    void readInput(int timeoutMs);
    // Whether the terminal can type into the program's key wait now, and paces it.
    bool typesIntoKeyWait(const pc::Machine& machine) const;
    bool pacesKeyWait(const pc::Machine& machine) const;
    void typeIntoKeyWait(pc::Machine& machine);
    // Part of a line has come without its end.
    bool lineUnderWay() const;
    pc::TimeNs hostSinceReadNs() const;

    std::string pending_;  // bytes read past the last line end
    bool endOfInput_ = false;
    unsigned endRequestsSeen_ = 0;
    bool isTerminal_ = false;    // stdin is a terminal
    pc::TimeNs nextLookNs_ = 0;  // when a key wait next looks at the terminal
    bool saidKeyWait_ = false;
    // Where the line read being paced began, in machine and host time (the host's taken
    // when the read first waits).
    pc::TimeNs readStartNs_ = 0;
    bool readStartTaken_ = false;
    std::chrono::steady_clock::time_point readStartHost_{};
};

}  // namespace host
