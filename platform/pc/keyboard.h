// The BIOS keyboard buffer: key words (scan code high byte, character low byte), 15 at
// most; further keys are dropped as on the real machine. Keys come from the frontends and
// from the key script, already translated by biosKeyWord (bios_keys.h), through the
// keyboard interrupt (Bios::typeKey); the program takes them with int 16h (bios.h) or a
// DOS line read (line_input.h). Each word keeps the stamp of the service point where it was
// typed, which the key recording writes.
// Not emulated: the keyboard controller (ports 60h/64h), scan codes the program could read
// itself, the shift flags in the BIOS data area, and the BIOS's beep on a full buffer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/pc/machine_time.h"
#include "platform/pc/state_bytes.h"

namespace pc {

// Who took a key: int 16h's read (the program's own), a DOS line read, or the keyboard
// interrupt itself as the key was typed (the Pause key, and the key that ends its hold,
// which it drops).
enum class KeyTaker : uint8_t { readKey, lineRead, keyboardInterrupt };

// Told of every key the machine takes (the key recording).
class KeyTakeListener {
  public:
    virtual ~KeyTakeListener() = default;
    // keyWord 0 with pauseKey for the Pause key; typed is where the key was typed.
    virtual void keyTaken(uint16_t keyWord, bool pauseKey, InputStamp typed, KeyTaker by) = 0;
    // The machine was put back to a moment after the service point lastKept (a keyframe's,
    // keyframes.h): the keys taken after it are taken again, or not, as the run goes on.
    virtual void putBack(InputStamp /*lastKept*/) {}
};

class KeyboardBuffer {
  public:
    static constexpr int capacity = 15;

    // False when the buffer was full and the key was dropped.
    bool push(uint16_t keyWord, InputStamp typed = {});
    std::optional<uint16_t> peek() const;
    std::optional<uint16_t> take(KeyTaker by = KeyTaker::readKey);
    int count() const { return count_; }
    void clear() { head_ = count_ = 0; }
    void setTakeListener(KeyTakeListener* listener) { takeListener_ = listener; }
    KeyTakeListener* takeListener() const { return takeListener_; }
    // A key the keyboard interrupt took itself (it never enters the buffer).
    void tellTakenByInterrupt(uint16_t keyWord, bool pauseKey, InputStamp typed) const;

    void saveState(StateWriter& out) const;
    void restoreState(StateReader& in);

  private:
    struct Entry {
        uint16_t keyWord = 0;
        InputStamp typed;
    };
    KeyTakeListener* takeListener_ = nullptr;
    std::array<Entry, capacity> entries_{};
    int head_ = 0;
    int count_ = 0;
};

}  // namespace pc
