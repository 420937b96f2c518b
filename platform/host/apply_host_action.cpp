/*
 * Turns one press or release into at most one change to the machine or its moments. Releases are
 * dealt with first, then presses that need keyframes are refused where none are kept, and the rest
 * go through the switch. Rewind and the jumps pass on the moments' own answer.
 */
#include "platform/host/apply_host_action.h"

#include "platform/host/speed_steps.h"

namespace host {

std::string applyHostAction(pc::Machine& machine, ActionInput input) {
    using pc::RunMode;
    pc::Moments& moments = machine.moments();
    if (!input.down) {
        // Rewind lasts while held, so its release ends it. Other releases do nothing; otherwise a
        // toggle would flip back on letting go.
        if (input.action == HostAction::rewind) {
            moments.endRewind();
        }
        return {};
    }
    const bool goesBack = input.action == HostAction::rewind ||
                          input.action == HostAction::jumpBack ||
                          input.action == HostAction::jumpForward;
    if (goesBack && !moments.keepsKeyframes()) {
        // A frontend that keeps no keyframes (the page, for now) offers no way back.
        return "this run keeps no keyframes to go back by";
    }
    switch (input.action) {
        case HostAction::pause:
            // Fast-forward is not remembered: pausing during it and pressing again gives normal
            // speed.
            machine.setRunMode(machine.runMode() == RunMode::paused ? RunMode::normal
                                                                    : RunMode::paused);
            break;
        case HostAction::fastForward:
            machine.setRunMode(machine.runMode() == RunMode::fastForward ? RunMode::normal
                                                                         : RunMode::fastForward);
            break;
        case HostAction::rewind:
            return moments.startRewind();
        case HostAction::jumpBack:
            return moments.jumpBy(-hostJumpNs);
        case HostAction::jumpForward:
            return moments.jumpBy(hostJumpNs);
        case HostAction::slower:
        case HostAction::faster:
            // Steps from the configured rate, so repeated presses add up.
            machine.setFramesPerSecond(
                steppedSpeed(machine.config().framesPerSecond, input.action == HostAction::faster));
            break;
        case HostAction::toggleFullscreen:
        case HostAction::screenshot:
        case HostAction::saveMoment:
        case HostAction::count:
            break;
    }
    return {};
}

}  // namespace host
