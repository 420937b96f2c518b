#include "platform/host/stats.h"

#include <cstdio>

namespace host {

void StatsReport::atExit(pc::Machine& machine, int) {
    const pc::MachineStats& s = machine.stats();
    const double machineSeconds = static_cast<double>(machine.now()) / pc::nsPerSecond;
    const double hostSeconds = machine.clock().hostSeconds();
    const double frames = static_cast<double>(s.frames);
    std::fprintf(stderr,
                 "stats: frames %llu, machine %.3f s, host %.3f s, %.1f frames/s machine, "
                 "%.1f frames/s host, audio blocks %llu, gaps %llu\n",
                 static_cast<unsigned long long>(s.frames), machineSeconds, hostSeconds,
                 machineSeconds > 0 ? frames / machineSeconds : 0.0,
                 hostSeconds > 0 ? frames / hostSeconds : 0.0,
                 static_cast<unsigned long long>(s.audioBlocks),
                 static_cast<unsigned long long>(s.audioGaps));
}

}  // namespace host
