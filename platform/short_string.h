// A text value of at most 255 characters, like the string type of the demo's own code:
// anything longer is cut, joined texts included.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace platform {

class ShortString {
  public:
    static constexpr std::size_t capacity = 255;

    constexpr ShortString() = default;
    constexpr ShortString(std::string_view text) { append(text); }  // NOLINT: as the literal
    constexpr ShortString(const char* text) : ShortString(std::string_view(text)) {}

    constexpr ShortString& append(std::string_view text) {
        const std::size_t room = capacity - length_;
        const std::size_t taken = std::min(room, text.size());
        std::copy_n(text.data(), taken, chars_.data() + length_);
        length_ = static_cast<uint8_t>(length_ + taken);
        return *this;
    }
    constexpr ShortString& operator+=(std::string_view text) { return append(text); }
    friend constexpr ShortString operator+(ShortString left, std::string_view right) {
        return left.append(right);
    }

    constexpr std::string_view view() const { return {chars_.data(), length_}; }
    constexpr operator std::string_view() const { return view(); }  // NOLINT
    constexpr std::size_t size() const { return length_; }
    constexpr bool empty() const { return length_ == 0; }
    // 1-based, as the demo counts positions; 0 outside the text.
    constexpr char at1(std::size_t position) const {
        return position >= 1 && position <= length_ ? chars_[position - 1] : '\0';
    }
    friend constexpr bool operator==(const ShortString& a, std::string_view b) {
        return a.view() == b;
    }

  private:
    std::array<char, capacity> chars_{};
    uint8_t length_ = 0;
};

}  // namespace platform
