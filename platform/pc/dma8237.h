// The first 8237A DMA controller of a PC (8-bit channels 0-3) with its page registers:
// mask, mode, byte flip-flop, base and current address and count, status, master clear.
// A device asks for its channel's next byte (DREQ/DACK in one call); the controller
// masks a channel by itself at terminal count unless it is auto-initialising, and an
// address wraps inside its 64 KiB page because the page register takes no carry.
// Not emulated: the second controller (16-bit channels 4-7), memory-to-memory transfers,
// demand and block mode timing (every transfer is one byte when the device asks),
// software requests (09h is accepted and ignored), and the temporary register.
//
// Ports (claimed as "DMA controller"):
//   00h-07h  r/w  channel 0-3 address (even) and count (odd): the low byte, then the high
//                 (the byte flip-flop); a write sets the base and the current register
//   08h      r    status: terminal count (bits 0-3, cleared by the read), request (4-7)
//            w    command: bit 2 disables the controller
//   09h      w    request (ignored)
//   0Ah      w    single mask: bit 2 set or clear for channel bits 0-1
//   0Bh      w    mode: transfer type (bits 2-3), auto-init (4), decrement (5)
//   0Ch      w    clears the byte flip-flop
//   0Dh      w    master clear: every channel masked, the flip-flop cleared
//   0Eh      w    clears every mask bit
//   0Fh      r/w  the four mask bits
//   87h, 83h, 81h, 82h  r/w  page register of channel 0, 1, 2, 3 (address bits 16-23)
//   other ports in 00h-0Fh and 81h-87h read FFh and ignore writes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/pc/port_bus.h"
#include "platform/pc/state_bytes.h"

namespace pc {

class Dma8237 : public PortDevice {
  public:
    static constexpr int channelCount = 4;

    static constexpr uint16_t statusPort = 0x08;  // read: status; write: command
    static constexpr uint16_t requestPort = 0x09;
    static constexpr uint16_t singleMaskPort = 0x0A;
    static constexpr uint16_t modePort = 0x0B;
    static constexpr uint16_t clearFlipFlopPort = 0x0C;
    static constexpr uint16_t masterClearPort = 0x0D;
    static constexpr uint16_t clearMaskPort = 0x0E;
    static constexpr uint16_t maskAllPort = 0x0F;
    // Page register of each channel: 87h, 83h, 81h, 82h for channels 0-3.
    static constexpr std::array<uint16_t, channelCount> pagePorts{0x87, 0x83, 0x81, 0x82};
    static constexpr std::array<PortRange, 3> portRanges{{{0x00, 16}, {0x81, 3}, {0x87, 1}}};

    enum class Transfer : uint8_t { verify = 0, toMemory = 1, fromMemory = 2, illegal = 3 };
    enum class Event : uint8_t { terminalCount, masked, unmasked };
    // Told whenever a channel reaches terminal count or its mask bit changes.
    using Listener = std::function<void(int channel, Event event)>;

    // memory: the bytes the controller reaches by physical address (wrapping at its size).
    explicit Dma8237(std::span<uint8_t> memory);

    // Claims portRanges; they are free again when the controller goes.
    void claimPorts(PortBus& bus);
    void saveState(StateWriter& out) const;
    void restoreState(StateReader& in);
    void setListener(Listener listener) { listener_ = std::move(listener); }

    // ---- The device side ------------------------------------------------------------
    // Whether a byte can move on channel now (unmasked, controller enabled).
    bool ready(int channel) const;
    // One memory-to-device transfer: the byte at the channel's current address, or false
    // when the channel cannot transfer. A channel programmed for another transfer type
    // still counts the cycle; the device then sees FFh (nothing drives the bus).
    bool readForDevice(int channel, uint8_t& byte);
    // The device's request line, as the status register shows it.
    void setRequest(int channel, bool active);

    // ---- State, for tests and devices -----------------------------------------------
    bool masked(int channel) const { return channels_[channel].masked; }
    uint32_t currentPhysical(int channel) const;
    uint16_t currentCount(int channel) const { return channels_[channel].currentCount; }
    Transfer transfer(int channel) const;
    bool autoInit(int channel) const { return (channels_[channel].mode & 0x10) != 0; }

    uint8_t readPort(uint16_t port) override;
    void writePort(uint16_t port, uint8_t value) override;

  private:
    struct Channel {
        uint16_t baseAddress = 0;
        uint16_t currentAddress = 0;
        uint16_t baseCount = 0;
        uint16_t currentCount = 0;
        uint8_t page = 0;
        uint8_t mode = 0;
        bool masked = true;
    };

    void setMask(int channel, bool masked);
    // The flip-flop's half of a 16-bit register: low byte first.
    void writeHalf(uint16_t& reg, uint8_t value);
    uint8_t readHalf(uint16_t reg);
    void masterClear();

    std::span<uint8_t> memory_;
    std::array<Channel, channelCount> channels_{};
    uint8_t command_ = 0;
    uint8_t terminalCounts_ = 0;  // status bits 0-3, cleared by a status read
    uint8_t requests_ = 0;        // status bits 4-7
    bool highByte_ = false;       // the byte flip-flop
    Listener listener_;
    PortClaim ports_;
};

}  // namespace pc
