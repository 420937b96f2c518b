// A Sound Blaster card's digital sound processor, DSP version 2.01: reset and its AAh
// answer, the status ports, 8-bit single-cycle DMA output (14h) at the rate of the time
// constant (40h), halt and continue (D0h, D4h), the speaker (D1h, D3h, D8h), the version
// (E1h), identification (E0h) and the test register (E4h, E8h).
// Not emulated: auto-init and high-speed DMA, ADPCM, direct DAC output (10h), MIDI, input,
// the FM synthesiser and the mixer; other commands are taken with no parameters and
// ignored.
//
// Ports (base+0h to base+Fh, claimed whole as "Sound Blaster"; those not listed read FFh
// and ignore writes):
//   base+6  w  reset: 1 then 0; the DSP's AAh is readable 40 us after the 0
//   base+A  r  read data: the DSP's next answer (the last one again when none waits)
//   base+C  w  a command or its parameter (never lost)
//           r  write status: bit 7 set while busy (in reset, or 2 us after each byte)
//   base+E  r  read status: bit 7 set while an answer waits; acknowledges the 8-bit IRQ
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/pc/dma8237.h"
#include "platform/pc/port_bus.h"
#include "platform/pc/sound_output.h"
#include "platform/pc/state_bytes.h"
#include "platform/pc/timed_device.h"

namespace pc {

// The card's resources as its jumpers set them (the machine's only card: an ISA card that
// decodes 16 ports from its base), or no card at all.
struct SoundCardConfig {
    bool present = true;
    uint16_t base = 0x220;
    uint8_t irq = 7;
    uint8_t dma = 1;
};

class SoundBlaster : public PortDevice, public TimedDevice {
  public:
    static constexpr uint16_t portSpan = 0x10;
    static constexpr PortRange portsAt(uint16_t base) { return {base, portSpan}; }
    static constexpr uint16_t resetOffset = 0x06;
    static constexpr uint16_t readDataOffset = 0x0A;
    static constexpr uint16_t writeOffset = 0x0C;
    static constexpr uint16_t readStatusOffset = 0x0E;
    static constexpr uint8_t resetAnswer = 0xAA;
    // The DSP's answer appears this long after the reset line falls, as on real cards.
    static constexpr TimeNs resetAnswerDelayNs = 40 * nsPerUs;
    // Bit 7 of the write status reads busy this long after each byte (no byte is lost).
    static constexpr TimeNs writeBusyNs = 2 * nsPerUs;

    // irqLine drives the card's interrupt request line at the interrupt controllers (the
    // card's irq says which line that is; the card itself only drives it).
    SoundBlaster(SoundCardConfig resources, Dma8237& dma, SoundOutput& output,
                 std::function<void(bool level)> irqLine);

    // Claims portsAt(base); they are free again when the card goes. A port the card's
    // span shares with another device is refused (PortConflict).
    void claimPorts(PortBus& bus);
    void saveState(StateWriter& out) const;
    void restoreState(StateReader& in);
    const SoundCardConfig& resources() const { return resources_; }

    uint8_t readPort(uint16_t port) override;
    void writePort(uint16_t port, uint8_t value) override;
    void advanceTo(TimeNs now) override;
    TimeNs nextEventTime() const override;

    // ---- State, for tests -----------------------------------------------------------
    bool speakerOn() const { return speakerOn_; }
    bool blockActive() const { return block_.active; }
    bool stalled() const { return block_.stalled; }
    bool interruptPending() const { return interruptPending_; }
    uint8_t timeConstant() const { return timeConstant_; }
    // One sample lasts 256 - time constant microseconds.
    TimeNs samplePeriodNs() const { return TimeNs{256 - timeConstant_} * nsPerUs; }

  private:
    struct Block {
        bool active = false;
        bool halted = false;
        bool stalled = false;
        uint32_t lengthSamples = 0;
        uint32_t played = 0;
        TimeNs periodNs = 0;
        TimeNs startNs = 0;  // when sample 0 was due; sample k is due k periods later
        TimeNs endNs() const { return startNs + static_cast<TimeNs>(lengthSamples) * periodNs; }
    };

    void reset();
    void command(uint8_t value);
    void execute();
    void startBlock(uint32_t lengthSamples);
    void stopBlock();
    void resumeBlock();
    void playDueSamples();
    void queueAnswer(uint8_t value);
    void setInterrupt(bool pending);

    SoundCardConfig resources_;
    Dma8237& dma_;
    SoundOutput& output_;
    std::function<void(bool)> irqLine_;

    TimeNs now_ = 0;
    bool inReset_ = false;
    TimeNs answerDueNs_ = never;
    TimeNs busyUntilNs_ = 0;
    std::array<uint8_t, 16> answers_{};
    int answerCount_ = 0;
    uint8_t lastAnswer_ = 0xFF;
    uint8_t command_ = 0;
    int parametersWanted_ = 0;
    int parameterCount_ = 0;
    std::array<uint8_t, 2> parameters_{};
    uint8_t timeConstant_ = 0;
    uint8_t testRegister_ = 0;
    bool speakerOn_ = false;
    bool interruptPending_ = false;
    Block block_;
    PortClaim ports_;
};

}  // namespace pc
