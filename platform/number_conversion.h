// The one rule by which the demo turns text into numbers (its setup and model files).
// On failure errorPosition is the 1-based position of the first character that does not
// fit (1 for an empty text, one past the end for a text that stops too early); it is 0
// on success.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

struct IntegerConversion {
    int32_t value = 0;
    uint16_t errorPosition = 0;
};
struct RealConversion {
    double value = 0.0;
    uint16_t errorPosition = 0;
};

// Optional leading spaces, an optional sign, then decimal digits (within signed 32 bits)
// or "$" and hexadecimal digits (all 32 bits), with nothing after it.
IntegerConversion convertInteger(std::string_view text);
// An optionally signed decimal number with an optional fraction and an optional exponent
// ("E" or "e" and an optionally signed integer); leading spaces are skipped.
RealConversion convertReal(std::string_view text);

}  // namespace platform
