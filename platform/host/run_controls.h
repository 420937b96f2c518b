// The host's controls of a run, the same in every frontend that offers them (the window's
// host keys, the page's buttons and keys): pause and fast-forward toggle the machine's run
// mode, the speed steps go through 35, 70, 140, 280 frames per second and no limit.
#pragma once

#include <cstdint>

#include "platform/pc/machine.h"

namespace host {

enum class RunControl : uint8_t { pause, fastForward, slower, faster };

void applyRunControl(pc::Machine& machine, RunControl control);

}  // namespace host
