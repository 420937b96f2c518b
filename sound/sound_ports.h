// The port numbers of the Sound Blaster's DSP and of the interrupt controller that serves
// the card's line, worked out once from the settings.
#pragma once

#include <cstdint>

namespace sound {

struct SoundPorts {
    uint16_t resetPort = 0;
    uint16_t readDataPort = 0;
    uint16_t writePort = 0;
    uint16_t writeStatusPort = 0;
    uint16_t readStatusPort = 0;
    uint16_t picMaskPort = 0;
    uint16_t picCommandPort = 0;
};

extern SoundPorts soundPorts;

// From basePort and irq of config::settings; touches no port.
void deriveSoundPorts();

}  // namespace sound
