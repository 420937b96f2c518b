// How the program ends, as DOS and the program's runtime end it:
//
//   int 21h 4Ch     terminate(status): the exit procedures run (last added first), the
//                   frontends are told (Frontend::atExit), and the program's stack unwinds
//                   to whoever runs it (ProgramTermination carries the status); an end
//                   while the exit procedures run ends the program at once
//   runtime error   "Runtime error N at SSSS:OOOO." on the text console after the exit
//                   procedures, then as 4Ch with status N (its low byte)
//   Ctrl+Break      a break request (Ctrl+C at the terminal, a closed window, the machine
//                   itself) runs the program's break handler at the next service point
//                   outside an interrupt handler; without one, or if it returns, the
//                   program ends with status 0
//
// Not emulated: int 20h and int 21h 00h, 31h (stay resident), child programs (4Bh, 4Dh),
// and the critical-error handler (int 24h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/state_bytes.h"

namespace pc {

class Machine;

// Thrown to end the program: the process (or the test) sees status.
struct ProgramTermination {
    int status = 0;
};

class ProgramEnd {
  public:
    explicit ProgramEnd(Machine& machine) : machine_(machine) {}
    ProgramEnd(const ProgramEnd&) = delete;
    ProgramEnd& operator=(const ProgramEnd&) = delete;

    [[noreturn]] void terminate(int status);
    [[noreturn]] void runtimeError(uint16_t errorNumber, uint16_t segment, uint16_t offset);
    void addExitProcedure(void (*procedure)()) { exitProcedures_.push_back(procedure); }
    void setBreakHandler(void (*handler)()) { breakHandler_ = handler; }

    // Asks the program to end at the next service point.
    void requestBreak() { breakRequested_ = true; }
    bool breakRequested() const { return breakRequested_; }
    // Whether the program is ending because of such a request.
    bool endingOnRequest() const { return inBreakHandler_; }
    // At a service point outside a handler: runs a pending break request.
    void atServicePoint();
    // Whether the program's end has begun (its exit procedures, or after them).
    bool terminating() const { return terminating_; }

    void saveState(StateWriter& out) const;
    void restoreState(StateReader& in);

  private:
    void runExitProcedures();

    Machine& machine_;
    std::vector<void (*)()> exitProcedures_;
    void (*breakHandler_)() = nullptr;
    bool breakRequested_ = false;
    bool inBreakHandler_ = false;
    bool terminating_ = false;
};

}  // namespace pc
