/*
 * Runs the program until its termination gives the exit status; each moment jump unwinds to the
 * loop, and resumeAfterJump chooses between a fresh start and the frame loop.
 */
#include "app/run.h"

#include "driver/program.h"

namespace app {

int Run::runProgramOn(pc::Machine& machine) {
    pc::Moments& moments = machine.moments();
    moments.powerOn();
    bool fromStart = true;
    for (;;) {
        try {
            if (fromStart) {
                driver::runProgram();
            } else {
                driver::frameLoop();
            }
        } catch (const pc::MomentJump&) {
            fromStart = moments.resumeAfterJump();
        } catch (const pc::ProgramTermination& end) {
            return end.status;
        }
    }
}

}  // namespace app
