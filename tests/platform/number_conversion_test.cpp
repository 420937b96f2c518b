/*
 * Feeds tables of strings to the integer and real conversions and compares the value and the error
 * position that come back. Position 0 means success; otherwise it is the one-based place of the
 * first character that cannot be accepted, or one past the end when the text stops too early, so
 * "-" gives 2.
 */
#include "platform/number_conversion.h"

#include <gtest/gtest.h>

namespace {

struct IntegerCase {
    const char* text;
    int32_t value;
    uint16_t errorPosition;
};

TEST(ConvertInteger, FollowsTheOneRule) {
    // Hex digits may fill all 32 bits, so "$FFFFFFFF" is -1, while decimal stops at the signed
    // range: "2147483648" fails at its last digit, position 10.
    const IntegerCase cases[] = {
        {"544", 544, 0},
        {"$220", 544, 0},
        {"$d1", 209, 0},
        {"$D1", 209, 0},
        {"   7", 7, 0},
        {"-1", -1, 0},
        {"+12", 12, 0},
        {"-$10", -16, 0},
        {"$FFFFFFFF", -1, 0},
        {"2147483647", 2147483647, 0},
        {"-2147483648", INT32_MIN, 0},
        {"", 0, 1},
        {"7 ", 0, 2},
        {"-", 0, 2},
        {"$", 0, 2},
        {"   ", 0, 4},
        {"1a", 0, 2},
        {"2147483648", 0, 10},
        {"$100000000", 0, 10},
        {"\t5", 0, 1},
        {" -$g", 0, 4},
    };
    for (const auto& c : cases) {
        const auto result = platform::convertInteger(c.text);
        EXPECT_EQ(result.errorPosition, c.errorPosition) << '"' << c.text << '"';
        // The zeros in failing rows are fillers; the value is compared only on success.
        if (c.errorPosition == 0) {
            EXPECT_EQ(result.value, c.value) << '"' << c.text << '"';
        }
    }
}

struct RealCase {
    const char* text;
    double value;
    uint16_t errorPosition;
};

TEST(ConvertReal, FollowsTheOneRule) {
    const RealCase cases[] = {
        {"12", 12.0, 0},    {"-0.5", -0.5, 0}, {"1.5e2", 150.0, 0}, {"2E-1", 0.2, 0},
        {"+3.25", 3.25, 0}, {"", 0, 1},        {"1.5abc", 0, 4},    {"-", 0, 2},
        {"1.", 0, 3},       {"1e", 0, 3},      {"1e+", 0, 4},       {".5", 0, 1},
        {"5.0 ", 0, 4},
    };
    for (const auto& c : cases) {
        const auto result = platform::convertReal(c.text);
        EXPECT_EQ(result.errorPosition, c.errorPosition) << '"' << c.text << '"';
        if (c.errorPosition == 0) {
            EXPECT_DOUBLE_EQ(result.value, c.value) << '"' << c.text << '"';
        }
    }
}

}  // namespace
