/*
 * Parses a whole text as a 32-bit integer or as a real number, without exceptions. Both
 * conversions move one index i over the text, past spaces and a sign and then the digits; where
 * the text stops fitting, that index becomes the error position. A result with an error carries
 * the value 0.
 */
#include "platform/number_conversion.h"

#include <cstdlib>
#include <string>

namespace platform {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

uint16_t positionOf(std::size_t index) {
    return static_cast<uint16_t>(index + 1);
}

}  // namespace

IntegerConversion convertInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t magnitude = 0;
    if (i < text.size() && text[i] == '$') {
        ++i;
        const std::size_t first = i;
        for (; i < text.size(); ++i) {
            const int digit = hexValue(text[i]);
            // A digit already in the top four bits would be shifted out, so the next one is the
            // error: "$100000000" fails at position 10. Leading zeros do not count against the
            // eight digits.
            if (digit < 0 || (magnitude >> 28) != 0) {
                return {0, positionOf(i)};
            }
            magnitude = (magnitude << 4) | static_cast<uint32_t>(digit);
        }
        if (i == first) {
            return {0, positionOf(i)};
        }
    } else {
        const std::size_t first = i;
        // A negative number may reach 2^31, a positive one 2^31 - 1.
        const uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
        uint64_t wide = 0;
        for (; i < text.size(); ++i) {
            if (!isDigit(text[i])) {
                return {0, positionOf(i)};
            }
            wide = wide * 10 + static_cast<uint64_t>(text[i] - '0');
            // Checked after each digit, so wide stays far below 64 bits. "2147483648" fails at its
            // last digit, position 10, while "-2147483648" passes.
            if (wide > limit) {
                return {0, positionOf(i)};
            }
        }
        if (i == first) {
            return {0, positionOf(i)};
        }
        magnitude = static_cast<uint32_t>(wide);
    }
    // Negated unsigned, where wrapping is defined: 80000000h stays itself and becomes -2^31.
    // Hexadecimal uses all the bits, so "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1.
    const uint32_t bits = negative ? 0u - magnitude : magnitude;
    return {static_cast<int32_t>(bits), 0};
}

RealConversion convertReal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    // Moves i over a run of digits and tells whether there was at least one. Each part needs one:
    // ".5" fails at position 1, "1." and "1e" at 3.
    auto digits = [&] {
        const std::size_t first = i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
        }
        return i > first;
    };
    if (!digits()) {
        return {0.0, positionOf(i)};
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits()) {
            return {0.0, positionOf(i)};
        }
    }
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (!digits()) {
            return {0.0, positionOf(i)};
        }
    }
    // Trailing spaces are refused too: "12 " fails at position 3.
    if (i != text.size()) {
        return {0.0, positionOf(i)};
    }
    // The text is a plain decimal number now; strtod rounds it correctly.
    const std::string number(text.substr(start));
    return {std::strtod(number.c_str(), nullptr), 0};
}

}  // namespace platform
