// The 256 colours that a VGA BIOS loads with a mode set.
#include <array>

#include "platform/pc/vga.h"

namespace pc {

namespace {

// One ring of 24 hues running blue, magenta, red, yellow, green, cyan and back, between
// the ring's lowest and highest component, through three steps in between.
void addHueRing(std::array<Rgb6, 256>& palette, int& next, const std::array<uint8_t, 5>& v) {
    // The five levels must rise from v[0] to v[4]; only then do the loops below run smoothly
    // between the lowest and highest component.
    const uint8_t lo = v[0];
    const uint8_t hi = v[4];
    // next is the caller's counter, so each ring continues where the one before it ended.
    auto add = [&](uint8_t r, uint8_t g, uint8_t b) { palette[next++] = Rgb6{r, g, b}; };
    add(lo, lo, hi);
    for (int i = 1; i <= 4; ++i)
        add(v[i], lo, hi);  // red rises
    // Starts at 3 because the loop before it already added the corner (hi, lo, hi). The later
    // loops skip their shared corners the same way.
    for (int i = 3; i >= 0; --i)
        add(hi, lo, v[i]);  // blue falls
    for (int i = 1; i <= 4; ++i)
        add(hi, v[i], lo);  // green rises
    for (int i = 3; i >= 0; --i)
        add(v[i], hi, lo);  // red falls
    for (int i = 1; i <= 4; ++i)
        add(lo, hi, v[i]);  // blue rises
    // Stops at 1 because v[0] would repeat the ring's first colour. The ring thus has 1 + 5 * 4 +
    // 3 = 24 entries.
    for (int i = 3; i >= 1; --i)
        add(lo, v[i], hi);  // green falls
}

std::array<Rgb6, 256> makeStandardPalette() {
    std::array<Rgb6, 256> palette{};
    constexpr std::array<Rgb6, 16> base = {{{0, 0, 0},
                                            {0, 0, 42},
                                            {0, 42, 0},
                                            {0, 42, 42},
                                            {42, 0, 0},
                                            {42, 0, 42},
                                            {42, 21, 0},
                                            {42, 42, 42},
                                            {21, 21, 21},
                                            {21, 21, 63},
                                            {21, 63, 21},
                                            {21, 63, 63},
                                            {63, 21, 21},
                                            {63, 21, 63},
                                            {63, 63, 21},
                                            {63, 63, 63}}};
    for (int i = 0; i < 16; ++i)
        palette[i] = base[i];
    constexpr std::array<uint8_t, 16> grey = {0,  5,  8,  11, 14, 17, 20, 24,
                                              28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i)
        palette[16 + i] = Rgb6{grey[i], grey[i], grey[i]};
    // Three groups of three rings peak at 63, 28 and 16. Within a group the lowest level rises,
    // which makes the colours paler. The 9 * 24 = 216 entries fill 32..247 exactly, so another
    // ring would run over the black entries and past the array.
    constexpr std::array<std::array<uint8_t, 5>, 9> rings = {{{0, 16, 31, 47, 63},
                                                              {31, 39, 47, 55, 63},
                                                              {45, 49, 54, 58, 63},
                                                              {0, 7, 14, 21, 28},
                                                              {14, 17, 21, 24, 28},
                                                              {20, 22, 24, 26, 28},
                                                              {0, 4, 8, 12, 16},
                                                              {8, 10, 12, 14, 16},
                                                              {11, 12, 13, 15, 16}}};
    int next = 32;
    for (const auto& ring : rings)
        addHueRing(palette, next, ring);
    // 248..255 stay black.
    return palette;
}

}  // namespace

const std::array<Rgb6, 256>& textModePalette() {
    // Built on the first call and shared from then on. Vga copies it into its own DAC, so port
    // writes never reach this table.
    static const std::array<Rgb6, 256> palette = [] {
        // Starting from a copy leaves entries 64..255 as the standard palette has them.
        std::array<Rgb6, 256> p = standardVgaPalette();
        // Entry bits 0-2 add two thirds of blue, green and red, bits 3-5 one third.
        for (uint8_t i = 0; i < 64; ++i) {
            // Entry 14h has bits 2 and 4 set, giving red 42, green 21 and blue 0, the brown of
            // standard entry 6. Entry 38h has only the three low-weight bits and gives 21, 21, 21,
            // while 3Fh reaches the full 42 + 21 = 63.
            auto component = [i](int high, int low) {
                return static_cast<uint8_t>(((i >> high) & 1) * 42 + ((i >> low) & 1) * 21);
            };
            p[i] = Rgb6{component(2, 5), component(1, 4), component(0, 3)};
        }
        return p;
    }();
    return palette;
}

const std::array<Rgb6, 256>& standardVgaPalette() {
    // The local static is initialised once, even with several threads calling, and the reference
    // stays valid until the program ends.
    static const std::array<Rgb6, 256> palette = makeStandardPalette();
    return palette;
}

}  // namespace pc
