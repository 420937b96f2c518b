// Text mode 03h as the display shows it: 80x25 cells of 9x16 dots, 720x400.
#include <array>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/memory.h"
#include "platform/pc/vga.h"

namespace pc {

namespace {

// The attribute controller's palette after a text mode set: the 16 text colours as DAC
// entries (brown is 14h, the bright colours 38h-3Fh).
constexpr std::array<uint8_t, 16> textAttributePalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr TimeNs framePeriodNs = 14'268'000;
// Line graphics: the 9th dot of these characters repeats the 8th, so boxes join up.
constexpr bool repeatsEighthDot(uint8_t character) {
    return character >= 0xC0 && character <= 0xDF;
}

}  // namespace

void Vga::renderTextIndices(std::vector<uint8_t>& indices) const {
    indices.resize(std::size_t{1} * textWidth * textHeight);
    const auto frame = static_cast<uint64_t>(clock_.now() / framePeriodNs);
    const bool cursorShown = (frame / 8) % 2 == 0;
    const bool blinkingShown = (frame / 16) % 2 == 0;
    const uint8_t* cells = memory_.at(textMemoryPhysical);
    for (int row = 0; row < textRows; ++row) {
        for (int column = 0; column < textColumns; ++column) {
            const int cell = row * textColumns + column;
            const uint8_t character = cells[2 * cell];
            const uint8_t attribute = cells[2 * cell + 1];
            const uint8_t background = textAttributePalette[(attribute >> 4) & 0x07];
            // Bit 7 blinks the character instead of brightening the background.
            const bool hidden = (attribute & 0x80) != 0 && !blinkingShown;
            const uint8_t foreground = hidden ? background : textAttributePalette[attribute & 0x0F];
            const bool cursorHere = cursorShown && cell == cursorCell_;
            for (int line = 0; line < glyphRows; ++line) {
                unsigned bits = hasFont_ ? font_[std::size_t{character} * glyphRows + line] : 0u;
                bits = (bits << 1) | (repeatsEighthDot(character) ? (bits & 1u) : 0u);
                if (cursorHere && line >= cursorFirstLine_ && line <= cursorLastLine_) {
                    bits = 0x1FF;
                }
                uint8_t* out = indices.data() +
                               std::size_t{1} * (row * glyphRows + line) * textWidth +
                               column * cellWidth;
                for (int dot = cellWidth - 1; dot >= 0; --dot) {
                    *out++ = ((bits >> dot) & 1u) != 0 ? foreground : background;
                }
            }
        }
    }
}

}  // namespace pc
