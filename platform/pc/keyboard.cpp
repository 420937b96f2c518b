/*
 * A ring of key words, oldest first: push() refuses a key when full, and take() removes one.
 */
#include "platform/pc/keyboard.h"

namespace pc {

bool KeyboardBuffer::push(uint16_t keyWord) {
    if (count_ == capacity) {
        return false;
    }
    words_[(head_ + count_) % capacity] = keyWord;
    ++count_;
    return true;
}

std::optional<uint16_t> KeyboardBuffer::peek() const {
    if (count_ == 0) {
        return std::nullopt;
    }
    return words_[head_];
}

std::optional<uint16_t> KeyboardBuffer::take() {
    auto word = peek();
    if (word) {
        head_ = (head_ + 1) % capacity;
        --count_;
        // Told after the removal, so a listener that looks at the buffer no longer finds this key.
        if (takeListener_ != nullptr) {
            takeListener_->keyTaken(*word);
        }
    }
    return word;
}

}  // namespace pc
