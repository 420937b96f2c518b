/*
 * Holds typed words in a fixed ring: head_ is the oldest entry and count_ the number held, so push
 * writes at head_ + count_ and take moves head_ on, both wrapping at capacity.
 */
#include "platform/pc/keyboard.h"

namespace pc {

bool KeyboardBuffer::push(uint16_t keyWord, InputStamp typed) {
    if (count_ == capacity) {
        return false;
    }
    // With head_ 13 and count_ 4 the slot is 17 % 15 = 2.
    entries_[(head_ + count_) % capacity] = {keyWord, typed};
    ++count_;
    return true;
}

std::optional<uint16_t> KeyboardBuffer::peek() const {
    if (count_ == 0) {
        return std::nullopt;
    }
    return entries_[head_].keyWord;
}

std::optional<uint16_t> KeyboardBuffer::take(KeyTaker by) {
    if (count_ == 0) {
        return std::nullopt;
    }
    const Entry entry = entries_[head_];
    head_ = (head_ + 1) % capacity;
    --count_;
    // Told after the entry is out, so a listener that looks sees the buffer without it.
    if (takeListener_ != nullptr) {
        takeListener_->keyTaken(entry.keyWord, false, entry.typed, by);
    }
    return entry.keyWord;
}

void KeyboardBuffer::saveState(StateWriter& out) const {
    out.put(entries_);
    out.put(head_);
    out.put(count_);
}

void KeyboardBuffer::restoreState(StateReader& in) {
    in.get(entries_);
    in.get(head_);
    in.get(count_);
}

void KeyboardBuffer::tellTakenByInterrupt(uint16_t keyWord, bool pauseKey, InputStamp typed) const {
    if (takeListener_ != nullptr) {
        takeListener_->keyTaken(keyWord, pauseKey, typed, KeyTaker::keyboardInterrupt);
    }
}

}  // namespace pc
