#include "platform/pc/sound_devices.h"

#include <charconv>
#include <cstdio>
#include <memory>

#include "platform/pc/machine.h"

namespace pc {

namespace {

template <typename T>
bool parseNumber(std::string_view text, int base, T& value) {
    if (text.empty()) {
        return false;
    }
    const auto [end, problem] =
        std::from_chars(text.data(), text.data() + text.size(), value, base);
    return problem == std::errc{} && end == text.data() + text.size();
}

// An ISA card decodes ten address bits; below 100h sit the motherboard's own chips (the
// DMA and interrupt controllers, the DMA pages).
constexpr unsigned lowestCardBase = 0x100;
constexpr unsigned highestCardBase = 0x3F0;

// Stands for the devices on a bus that only tries claims.
class NoDevice : public PortDevice {
  public:
    uint8_t readPort(uint16_t) override { return 0xFF; }
    void writePort(uint16_t, uint8_t) override {}
};

// The card's claim at base, tried on a bus that holds the VGA's as the machine's does:
// the refusal, if it is refused.
std::optional<PortConflict> cardPortsConflict(uint16_t base) {
    PortBus bus;
    NoDevice nobody;
    const PortClaim vga = bus.claim(Vga::portOwner, {Vga::portBlock}, nobody);
    try {
        const PortClaim card = bus.claim("Sound Blaster", {SoundBlaster::portsAt(base)}, nobody);
    } catch (const PortConflict& conflict) {
        return conflict;
    }
    return std::nullopt;
}

std::string baseRule(std::string_view holder, PortRange held) {
    return "the base port must be a hexadecimal port number from 100 to 3F0, clear of the " +
           std::string(holder) + "'s " + portRangeText(held) + ", such as 220";
}

}  // namespace

std::string soundCardText(const SoundCardConfig& card) {
    if (!card.present) {
        return "none";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%X,%u,%u", card.base, card.irq, card.dma);
    return text;
}

std::optional<SoundCardConfig> parseSoundCard(std::string_view text, std::string& error) {
    if (text == "none") {
        return SoundCardConfig{.present = false};
    }
    const auto firstComma = text.find(',');
    const auto secondComma =
        firstComma == std::string_view::npos ? firstComma : text.find(',', firstComma + 1);
    if (secondComma == std::string_view::npos) {
        error = "expected none or BASE,IRQ,DMA (for example 220,7,1)";
        return std::nullopt;
    }
    std::string_view baseText = text.substr(0, firstComma);
    if (baseText.starts_with("0x") || baseText.starts_with("0X")) {
        baseText.remove_prefix(2);
    } else if (baseText.ends_with('h') || baseText.ends_with('H')) {
        baseText.remove_suffix(1);
    }
    SoundCardConfig card;
    unsigned irq = 0;
    unsigned dma = 0;
    if (!parseNumber(baseText, 16, card.base) || card.base < lowestCardBase ||
        card.base > highestCardBase) {
        error = baseRule(Vga::portOwner, Vga::portBlock);
        return std::nullopt;
    }
    if (const auto conflict = cardPortsConflict(card.base)) {
        error = baseRule(conflict->holder(), conflict->held());
        return std::nullopt;
    }
    if (!parseNumber(text.substr(firstComma + 1, secondComma - firstComma - 1), 10, irq) ||
        irq > 15) {
        error = "the IRQ must be 0 to 15";
        return std::nullopt;
    }
    if (!parseNumber(text.substr(secondComma + 1), 10, dma) || dma > 3) {
        error = "the DMA channel must be 0 to 3";
        return std::nullopt;
    }
    card.irq = static_cast<uint8_t>(irq);
    card.dma = static_cast<uint8_t>(dma);
    return card;
}

SoundDevices::SoundDevices(Machine& machine, SoundCardConfig card)
    : machine_(machine),
      config_(card),
      dma_(std::span<uint8_t>(machine.memory().data(), memorySizeBytes)),
      output_(&machine.stats()) {
    // Every claim first: one that is refused leaves the machine as it was.
    dma_.claimPorts(machine.ports());
    pic_.claimPorts(machine.ports());
    if (card.present) {
        // The ISA bus's IRQ 2 pin reaches the slave's line 1 (IRQ 9) on an AT; the
        // master's line 2 is the cascade.
        const int irq = card.irq == 2 ? 9 : card.irq;
        // The BIOS does not serve the card's line: it starts masked. It does serve IRQ 9,
        // by handing it on to IRQ 2's vector, so for a card on IRQ 2 that line stays open.
        if (card.irq != 2) {
            pic_.maskLine(irq);
        }
        card_ = std::make_unique<SoundBlaster>(
            card, dma_, output_, [this, irq](bool level) { pic_.setLine(irq, level); });
        card_->claimPorts(machine.ports());
        machine.scheduler().addTimedDevice(card_.get());
    }
    machine.scheduler().setInterruptController(&pic_);
    machine.addPart(this);
}

void SoundDevices::saveState(StateWriter& out) const {
    dma_.saveState(out);
    pic_.saveState(out);
    output_.saveState(out);
    if (card_) {
        card_->saveState(out);
    }
}

void SoundDevices::restoreState(StateReader& in) {
    dma_.restoreState(in);
    pic_.restoreState(in);
    output_.restoreState(in);
    if (card_) {
        card_->restoreState(in);
    }
}

SoundDevices::~SoundDevices() {
    machine_.removePart(this);
    if (card_) {
        machine_.scheduler().removeTimedDevice(card_.get());
    }
    machine_.scheduler().setInterruptController(nullptr);
}

}  // namespace pc
