/*
 * Holds four channels of address, count, page and mode registers, which the program sets through
 * ports and a device then drains one byte per call. Each transfer steps the channel's address and
 * count until terminal count either reloads the channel or masks it. Mask changes from port writes
 * and from finished transfers go through one function, which tells the listener. A single byte
 * flip-flop serves the 16-bit registers of all channels, so their bytes must be accessed in pairs,
 * or the flip-flop cleared first.
 */
#include "platform/pc/dma8237.h"

namespace pc {

namespace {

constexpr uint8_t controllerDisabled = 0x04;  // command register bit 2
constexpr uint8_t addressDecrement = 0x20;    // mode register bit 5

}  // namespace

Dma8237::Dma8237(std::span<uint8_t> memory) : memory_(memory) {}

void Dma8237::saveState(StateWriter& out) const {
    out.put(channels_);
    out.put(command_);
    out.put(terminalCounts_);
    out.put(requests_);
    out.put(highByte_);
}

// Reads the fields in the order saveState wrote them; the two must change together. The masks are
// put back directly, so the listener hears nothing of a restore.
void Dma8237::restoreState(StateReader& in) {
    in.get(channels_);
    in.get(command_);
    in.get(terminalCounts_);
    in.get(requests_);
    in.get(highByte_);
}

void Dma8237::claimPorts(PortBus& bus) {
    ports_ = bus.claim("DMA controller", portRanges, *this);
}

bool Dma8237::ready(int channel) const {
    // The range test comes first because it guards the array index after it.
    return channel >= 0 && channel < channelCount && !channels_[channel].masked &&
           (command_ & controllerDisabled) == 0;
}

uint32_t Dma8237::currentPhysical(int channel) const {
    const Channel& c = channels_[channel];
    // Page 12h with address 3456h gives 123456h.
    return (uint32_t{c.page} << 16) | c.currentAddress;
}

Dma8237::Transfer Dma8237::transfer(int channel) const {
    return static_cast<Transfer>((channels_[channel].mode >> 2) & 0x03);
}

bool Dma8237::readForDevice(int channel, uint8_t& byte) {
    if (!ready(channel)) {
        return false;
    }
    Channel& c = channels_[channel];
    // This value stays when the transfer type is not fromMemory or there is no memory at all.
    byte = 0xFF;
    if (transfer(channel) == Transfer::fromMemory && !memory_.empty()) {
        byte = memory_[currentPhysical(channel) % memory_.size()];
    }
    // The page register takes no carry: the address wraps inside its 64 KiB page.
    c.currentAddress = static_cast<uint16_t>(
        (c.mode & addressDecrement) != 0 ? c.currentAddress - 1 : c.currentAddress + 1);
    // Tested before the decrement, so a channel moves one byte more than its count: a count of 2
    // goes 2, 1, 0 and ends with the third byte. Without auto-init the count is left at FFFFh.
    const bool terminal = c.currentCount == 0;
    c.currentCount = static_cast<uint16_t>(c.currentCount - 1);
    if (terminal) {
        terminalCounts_ |= static_cast<uint8_t>(1u << channel);
        // The reload comes before the listener call, so a listener that looks at the channel sees
        // the new block's address and count.
        if (autoInit(channel)) {
            c.currentAddress = c.baseAddress;
            c.currentCount = c.baseCount;
        }
        if (listener_) {
            listener_(channel, Event::terminalCount);
        }
        // The mode is read again here because the listener may have reprogrammed it. The listener
        // gets terminalCount first and masked second.
        if (!autoInit(channel)) {
            setMask(channel, true);
        }
    }
    return true;
}

void Dma8237::setRequest(int channel, bool active) {
    if (channel < 0 || channel >= channelCount) {
        return;
    }
    // Channel 1 gives 20h: the request bits already sit where the status register shows them,
    // above the terminal count bits.
    const auto b = static_cast<uint8_t>(0x10u << channel);
    requests_ = active ? (requests_ | b) : (requests_ & static_cast<uint8_t>(~b));
}

// Tells the listener of real changes only, after the new state is stored. The channel is not
// range-checked, so callers must pass 0-3.
void Dma8237::setMask(int channel, bool masked) {
    Channel& c = channels_[channel];
    if (c.masked == masked) {
        return;
    }
    c.masked = masked;
    if (listener_) {
        listener_(channel, masked ? Event::masked : Event::unmasked);
    }
}

// Writing 34h and then 12h with the flip-flop clear leaves 1234h; each call replaces one half and
// keeps the other.
void Dma8237::writeHalf(uint16_t& reg, uint8_t value) {
    reg = highByte_ ? static_cast<uint16_t>((reg & 0x00FF) | (value << 8))
                    : static_cast<uint16_t>((reg & 0xFF00) | value);
    highByte_ = !highByte_;
}

uint8_t Dma8237::readHalf(uint16_t reg) {
    const auto value = static_cast<uint8_t>(highByte_ ? reg >> 8 : reg & 0xFF);
    highByte_ = !highByte_;
    return value;
}

// Addresses, counts, pages and modes keep their values. The masks go through setMask, so the
// listener hears of each channel that was still open.
void Dma8237::masterClear() {
    command_ = 0;
    terminalCounts_ = 0;
    requests_ = 0;
    highByte_ = false;
    for (int channel = 0; channel < channelCount; ++channel) {
        setMask(channel, true);
    }
}

uint8_t Dma8237::readPort(uint16_t port) {
    if (port < statusPort) {
        // The port's upper bits pick the channel and its lowest bit the register: port 05h is
        // channel 2's count.
        const Channel& c = channels_[port >> 1];
        return readHalf((port & 1) != 0 ? c.currentCount : c.currentAddress);
    }
    switch (port) {
        case statusPort: {
            const auto status = static_cast<uint8_t>(terminalCounts_ | requests_);
            // Only the terminal count bits are cleared by the read; the request bits last until
            // the device drops its line.
            terminalCounts_ = 0;
            return status;
        }
        case maskAllPort: {
            // The upper four bits read as ones, so with only channel 0 unmasked the result is FEh.
            uint8_t mask = 0xF0;
            for (int channel = 0; channel < channelCount; ++channel) {
                mask = static_cast<uint8_t>(mask | (channels_[channel].masked ? 1u << channel : 0));
            }
            return mask;
        }
        default:
            break;
    }
    for (int channel = 0; channel < channelCount; ++channel) {
        if (pagePorts[channel] == port) {
            return channels_[channel].page;
        }
    }
    return 0xFF;
}

void Dma8237::writePort(uint16_t port, uint8_t value) {
    if (port < statusPort) {
        Channel& c = channels_[port >> 1];
        // Writing a base register sets the current one with it.
        if ((port & 1) != 0) {
            // The whole base is copied after each half, so between the two writes the current
            // register already holds the new low byte with the old high byte.
            writeHalf(c.baseCount, value);
            c.currentCount = c.baseCount;
        } else {
            writeHalf(c.baseAddress, value);
            c.currentAddress = c.baseAddress;
        }
        return;
    }
    switch (port) {
        case statusPort:
            command_ = value;
            return;
        case requestPort:
            return;
        case singleMaskPort:
            // A value of 05h masks channel 1, and 01h unmasks it.
            setMask(value & 0x03, (value & 0x04) != 0);
            return;
        case modePort:
            // The byte is kept whole; transfer, autoInit and the address step pick their bits from
            // it when they need them.
            channels_[value & 0x03].mode = value;
            return;
        case clearFlipFlopPort:
            highByte_ = false;
            return;
        case masterClearPort:
            masterClear();
            return;
        case clearMaskPort:
            for (int channel = 0; channel < channelCount; ++channel) {
                setMask(channel, false);
            }
            return;
        case maskAllPort:
            for (int channel = 0; channel < channelCount; ++channel) {
                setMask(channel, (value & (1u << channel)) != 0);
            }
            return;
        default:
            break;
    }
    for (int channel = 0; channel < channelCount; ++channel) {
        if (pagePorts[channel] == port) {
            channels_[channel].page = value;
            return;
        }
    }
}

}  // namespace pc
