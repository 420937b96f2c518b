// The BIOS keyboard buffer: key words (scan code high byte, character low byte), 15 at
// most; further keys are dropped as on the real machine. Keys come from the frontends and
// from the key script, already translated by biosKeyWord (bios_keys.h), through the
// keyboard interrupt (Bios::typeKey); the program takes them with int 16h (bios.h).
// Not emulated: the keyboard controller (ports 60h/64h), scan codes the program could read
// itself, the shift flags in the BIOS data area, and the BIOS's beep on a full buffer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace pc {

// Told of every key word the program takes from the buffer (the key recording).
class KeyTakeListener {
  public:
    virtual ~KeyTakeListener() = default;
    virtual void keyTaken(uint16_t keyWord) = 0;
};

class KeyboardBuffer {
  public:
    static constexpr int capacity = 15;

    // False when the buffer was full and the key was dropped.
    bool push(uint16_t keyWord);
    std::optional<uint16_t> peek() const;
    std::optional<uint16_t> take();
    int count() const { return count_; }
    void clear() { head_ = count_ = 0; }
    void setTakeListener(KeyTakeListener* listener) { takeListener_ = listener; }

  private:
    KeyTakeListener* takeListener_ = nullptr;
    std::array<uint16_t, capacity> words_{};
    int head_ = 0;
    int count_ = 0;
};

}  // namespace pc
