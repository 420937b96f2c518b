// A part of the machine built outside Machine, as a card is added to a PC (the sound
// devices, sound_devices.h): what a keyframe keeps of it (keyframes.h), and what it does
// while a seek runs the machine unseen (moments.h).
#pragma once

#include "platform/pc/state_bytes.h"

namespace pc {

class MachinePart {
  public:
    virtual ~MachinePart() = default;
    virtual void saveState(StateWriter& out) const = 0;
    virtual void restoreState(StateReader& in) = 0;
    // Unseen: the part's output reaches nobody (the card's sound), its state goes on.
    virtual void setUnseen(bool /*unseen*/) {}
};

}  // namespace pc
