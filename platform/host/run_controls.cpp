/*
 * Turns a host control into a change of the machine's run mode or speed. Pause and fast-forward
 * share one mode, so pausing during fast-forward and then pausing again returns to normal, not to
 * fast-forward.
 */
#include "platform/host/run_controls.h"

#include "platform/host/speed_steps.h"

namespace host {

void applyRunControl(pc::Machine& machine, RunControl control) {
    using pc::RunMode;
    switch (control) {
        case RunControl::pause:
            machine.setRunMode(machine.runMode() == RunMode::paused ? RunMode::normal
                                                                    : RunMode::paused);
            break;
        case RunControl::fastForward:
            machine.setRunMode(machine.runMode() == RunMode::fastForward ? RunMode::normal
                                                                         : RunMode::fastForward);
            break;
        case RunControl::slower:
        case RunControl::faster:
            // The step starts from the configured speed, whatever the run mode.
            machine.setFramesPerSecond(
                steppedSpeed(machine.config().framesPerSecond, control == RunControl::faster));
            break;
    }
}

}  // namespace host
