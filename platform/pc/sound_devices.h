// The machine's DMA controller, interrupt controllers and (optionally) Sound Blaster
// card, built and wired into a Machine in one place for the launcher and the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc/dma8237.h"
#include "platform/pc/machine_part.h"
#include "platform/pc/pic8259.h"
#include "platform/pc/sound_blaster.h"
#include "platform/pc/sound_output.h"

namespace pc {

class Machine;

// "none", or "BASE,IRQ,DMA" with BASE in hexadecimal (220, 0x240, 220h) from 100h to
// 3F0h, its 16 ports clear of the machine's own (the card's claim is tried against the
// VGA's); IRQ 0-15, where 2 is wired to IRQ 9 as on an AT (the BIOS hands IRQ 9 on to
// the vector of IRQ 2); DMA 0-3.
// Gives nothing and an explanation in error for anything else.
std::optional<SoundCardConfig> parseSoundCard(std::string_view text, std::string& error);
// The card as parseSoundCard reads it: "none", or "220,7,1".
std::string soundCardText(const SoundCardConfig& card);

class SoundDevices : public MachinePart {
  public:
    // Throws PortConflict, leaving the machine as it was, when the card's ports are another
    // device's.
    SoundDevices(Machine& machine, SoundCardConfig card = {});
    ~SoundDevices() override;
    SoundDevices(const SoundDevices&) = delete;
    SoundDevices& operator=(const SoundDevices&) = delete;

    Dma8237& dma() { return dma_; }
    PicPair& pic() { return pic_; }
    SoundOutput& output() { return output_; }
    // Nothing when the machine has no card.
    SoundBlaster* card() { return card_.get(); }
    const SoundCardConfig& cardConfig() const { return config_; }

    void saveState(StateWriter& out) const override;
    void restoreState(StateReader& in) override;
    void setUnseen(bool unseen) override { output_.setMuted(unseen); }

  private:
    Machine& machine_;
    SoundCardConfig config_;
    Dma8237 dma_;
    PicPair pic_;
    SoundOutput output_;
    std::unique_ptr<SoundBlaster> card_;
};

}  // namespace pc
