/*
 * Turns the configured base port and interrupt line into port numbers that the DSP and playback
 * code read from one shared record.
 */
#include "sound/sound_ports.h"

#include "config/settings.h"

namespace sound {

SoundPorts soundPorts;

namespace {

constexpr uint16_t masterMaskPort = 0x21;
constexpr uint16_t masterCommandPort = 0x20;
constexpr uint16_t slaveMaskPort = 0xA1;
constexpr uint16_t slaveCommandPort = 0xA0;

constexpr uint16_t at(uint16_t base, uint16_t offset) {
    return static_cast<uint16_t>(base + offset);
}

}  // namespace

void deriveSoundPorts() {
    const uint16_t base = config::settings.basePort;
    soundPorts.resetPort = at(base, 0x06);
    soundPorts.readDataPort = at(base, 0x0A);
    soundPorts.writePort = at(base, 0x0C);
    // Shares its number with writePort: reading it gives the DSP's status, writing it sends a
    // byte.
    soundPorts.writeStatusPort = at(base, 0x0C);
    soundPorts.readStatusPort = at(base, 0x0E);
    const bool slave = config::settings.irq > 7;
    soundPorts.picMaskPort = slave ? slaveMaskPort : masterMaskPort;
    soundPorts.picCommandPort = slave ? slaveCommandPort : masterCommandPort;
}

}  // namespace sound
