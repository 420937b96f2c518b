/*
 * Ends a program once: terminate and runtimeError run the exit procedures, tell the frontends and
 * throw ProgramTermination. Both set terminating_ before that work, so an end asked for from
 * inside it goes straight to the throw. A break request waits for atServicePoint and then ends
 * through terminate.
 */
#include "platform/pc/program_end.h"

#include <cstdio>

#include "platform/pc/machine.h"

namespace pc {

// inBreakHandler_ stays set, so service points reached inside the break handler do not start it
// again.
void ProgramEnd::atServicePoint() {
    if (breakRequested_ && !inBreakHandler_ && !terminating_) {
        breakRequested_ = false;
        inBreakHandler_ = true;
        if (breakHandler_ != nullptr) {
            breakHandler_();
        }
        terminate(0);
    }
}

void ProgramEnd::saveState(StateWriter& out) const {
    out.putVector(exitProcedures_);
    out.put(breakHandler_);
    out.put(breakRequested_);
    out.put(inBreakHandler_);
    out.put(terminating_);
}

void ProgramEnd::restoreState(StateReader& in) {
    in.getVector(exitProcedures_);
    in.get(breakHandler_);
    in.get(breakRequested_);
    in.get(inBreakHandler_);
    in.get(terminating_);
}

void ProgramEnd::runExitProcedures() {
    while (!exitProcedures_.empty()) {
        auto procedure = exitProcedures_.back();
        // Taken off before the call, so a procedure may add another, which runs next.
        exitProcedures_.pop_back();
        procedure();
    }
}

void ProgramEnd::terminate(int status) {
    if (!terminating_) {
        terminating_ = true;
        machine_.moments().atProgramEnd();
        runExitProcedures();
        for (Frontend* frontend : machine_.frontends()) {
            frontend->atExit(machine_, status);
        }
    }
    throw ProgramTermination{status};
}

void ProgramEnd::runtimeError(uint16_t errorNumber, uint16_t segment, uint16_t offset) {
    if (!terminating_) {
        terminating_ = true;
        machine_.moments().atProgramEnd();
        runExitProcedures();
        char report[64];
        std::snprintf(report, sizeof report, "Runtime error %u at %04X:%04X.\n", errorNumber,
                      segment, offset);
        machine_.consoleWrite(report);
        for (Frontend* frontend : machine_.frontends()) {
            frontend->atExit(machine_, errorNumber);
        }
    }
    // 261 (105h), for example, gives status 5, while the frontends got 261.
    throw ProgramTermination{errorNumber & 0xFF};
}

}  // namespace pc
