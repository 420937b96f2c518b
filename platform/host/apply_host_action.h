// What the host's actions (host_actions.h) do to the machine, the same in every frontend that
// offers them (the window's keys, the page's buttons and keys, a gamepad): pause and
// fast-forward toggle the machine's run mode, the speed steps go through 35, 70, 140, 280
// frames per second and no limit, the rewind and the jumps go through the run's moments
// (platform/pc/moments.h). The window's own actions (fullscreen, a screenshot, a saved
// moment) are the window's to carry out, and do nothing here.
#pragma once

#include <string>

#include "platform/host/host_actions.h"
#include "platform/pc/machine.h"

namespace host {

// How far the jumps go, in machine time.
inline constexpr pc::TimeNs hostJumpNs = 5 * pc::nsPerSecond;

// Gives why the action could not act now ("the run has ended"), or "".
std::string applyHostAction(pc::Machine& machine, ActionInput input);

}  // namespace host
