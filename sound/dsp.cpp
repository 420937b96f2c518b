#include "sound/dsp.h"

#include "platform/services.h"
#include "platform/timing.h"
#include "sound/sound_ports.h"

namespace sound {

namespace {

constexpr uint8_t resetAnswer = 0xAA;
constexpr uint8_t dataWaiting = 0x80;
// Together with the port accesses these bound the wait for the answer to about 320 us of
// machine time.
constexpr int answerPolls = 64;
constexpr uint32_t answerPollIntervalUs = 4;

}  // namespace

bool detectDsp() {
    platform::outPort(soundPorts.resetPort, 1);
    platform::scaledWait(1);
    platform::outPort(soundPorts.resetPort, 0);
    for (int poll = 0; poll < answerPolls; ++poll) {
        if ((platform::inPort(soundPorts.readStatusPort) & dataWaiting) != 0) {
            break;
        }
        platform::biosWait(answerPollIntervalUs);
    }
    return platform::inPort(soundPorts.readDataPort) == resetAnswer;
}

void writeDsp(uint8_t value) {
    platform::inPort(soundPorts.writeStatusPort);
    platform::outPort(soundPorts.writePort, value);
}

uint8_t readDsp() {
    platform::inPort(soundPorts.readStatusPort);
    return platform::inPort(soundPorts.readDataPort);
}

}  // namespace sound
