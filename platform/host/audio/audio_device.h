// The card's sound played live on a host's audio device (the SDL device, the page's audio
// graph), and what the device counts while it plays, for --stats: the machine counts the
// card's own breaks (pc::MachineStats), the device its own.
#pragma once

#include <cstdint>

#include "platform/pc/frontend.h"

namespace host {

struct AudioDeviceStats {
    // Breaks in the sound while sound was due: the device ran dry, or sound was left out
    // to keep it in step with the machine.
    uint64_t gaps = 0;
    // Whether the device counts the frames below (the page's graph counts only gaps).
    bool countsFrames = false;
    // The device's frames at its rate: never queued, to keep the sound in step with the
    // machine, and silence played while sound was due.
    uint64_t droppedFrames = 0;
    uint64_t shortFrames = 0;
};

// How much sound a device holds before it starts playing, and again after it ran dry: more
// than the timeline's latency and the device's own buffer, so that a block the device asks
// for late but still inside the latency finds sound buffered.
inline constexpr pc::TimeNs livePrebufferNs = 150 * pc::nsPerMs;

class AudioDeviceFrontend : public pc::Frontend {
  public:
    virtual const AudioDeviceStats& deviceStats() const = 0;
};

}  // namespace host
