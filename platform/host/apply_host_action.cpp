#include "platform/host/apply_host_action.h"

#include "platform/host/speed_steps.h"

namespace host {

void applyHostAction(pc::Machine& machine, ActionInput input) {
    using pc::RunMode;
    if (!input.down) {
        return;  // no held action acts on the machine yet
    }
    switch (input.action) {
        case HostAction::pause:
            machine.setRunMode(machine.runMode() == RunMode::paused ? RunMode::normal
                                                                    : RunMode::paused);
            break;
        case HostAction::fastForward:
            machine.setRunMode(machine.runMode() == RunMode::fastForward ? RunMode::normal
                                                                         : RunMode::fastForward);
            break;
        case HostAction::slower:
        case HostAction::faster:
            machine.setFramesPerSecond(
                steppedSpeed(machine.config().framesPerSecond, input.action == HostAction::faster));
            break;
        case HostAction::toggleFullscreen:
        case HostAction::screenshot:
        case HostAction::count:
            break;
    }
}

}  // namespace host
