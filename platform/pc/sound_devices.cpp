#include "platform/pc/sound_devices.h"

#include <charconv>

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

}  // namespace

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
    if (!parseNumber(baseText, 16, card.base) || card.base > 0xFFF0) {
        error = "the base port must be a hexadecimal port number such as 220";
        return std::nullopt;
    }
    if (!parseNumber(text.substr(firstComma + 1, secondComma - firstComma - 1), 10, irq) ||
        irq > 15 || irq == 2) {
        error = "the IRQ must be 0 to 15, but not 2 (use 9: IRQ 2 is the cascade on an AT)";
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
    dma_.claimPorts(machine.ports());
    pic_.claimPorts(machine.ports());
    machine.setInterruptController(&pic_);
    if (!card.present) {
        return;
    }
    const int irq = card.irq == 2 ? 9 : card.irq;
    // The BIOS does not serve the card's line: it starts masked.
    pic_.maskLine(irq);
    card_ = std::make_unique<SoundBlaster>(SoundBlaster::Resources{card.base, card.irq, card.dma},
                                           dma_, output_,
                                           [this, irq](bool level) { pic_.setLine(irq, level); });
    card_->claimPorts(machine.ports());
    machine.addTimedDevice(card_.get());
}

SoundDevices::~SoundDevices() {
    if (card_) {
        machine_.removeTimedDevice(card_.get());
        card_->releasePorts(machine_.ports());
    }
    machine_.ports().release(&dma_);
    machine_.ports().release(&pic_);
    machine_.setInterruptController(nullptr);
}

}  // namespace pc
