// --stats: at exit, frames, machine and host seconds, frames per second, audio blocks and
// gaps, on stderr.
#pragma once

#include "platform/pc/machine.h"

namespace host {

class StatsReport : public pc::Frontend {
  public:
    void atExit(pc::Machine& machine, int status) override;
};

}  // namespace host
