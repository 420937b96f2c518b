/*
 * Writes characters straight into the VGA's text memory and keeps the cursor in the BIOS data
 * area. put() reads the cursor from there, works on local copies and stores the result through
 * setCursor(), which also moves the VGA's visible cursor. Changes to the cells are reported to the
 * VGA by clear() and put(); scrollUp() leaves that to its caller.
 */
#include "platform/pc/text_screen.h"

#include <cstring>

namespace pc {

namespace {
constexpr int columns = Vga::textColumns;
constexpr int rows = Vga::textRows;
constexpr uint8_t bel = 0x07;
constexpr uint8_t bs = 0x08;
constexpr uint8_t lf = 0x0A;
constexpr uint8_t cr = 0x0D;
}  // namespace

TextScreen::TextScreen(Memory& memory, Vga& vga) : memory_(memory), vga_(vga) {}

void TextScreen::modeSet(uint8_t mode) {
    *memory_.at(0x449) = mode;
    *memory_.at(0x44A) = columns;
    *memory_.at(0x484) = rows - 1;
    setCursor(0, 0);
}

int TextScreen::cursorColumn() const {
    // The stored byte may hold any value, so the remainder keeps it on the screen: 85 gives column
    // 5.
    return *memory_.at(cursorColumnPhysical) % columns;
}

int TextScreen::cursorRow() const {
    return *memory_.at(cursorRowPhysical) % rows;
}

void TextScreen::setCursor(int column, int row) {
    *memory_.at(cursorColumnPhysical) = static_cast<uint8_t>(column);
    *memory_.at(cursorRowPhysical) = static_cast<uint8_t>(row);
    vga_.setCursorCell(static_cast<uint16_t>(row * columns + column));
}

uint16_t TextScreen::cell(int column, int row) const {
    const uint8_t* at = memory_.at(Vga::textMemoryPhysical + 2 * (row * columns + column));
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

bool TextScreen::holdsText() const {
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const auto character = static_cast<uint8_t>(cell(column, row) & 0xFF);
            // Codes 0 and FFh count as blanks too, besides the space.
            if (character != ' ' && character != 0 && character != 0xFF) {
                return true;
            }
        }
    }
    return false;
}

void TextScreen::clear() {
    uint8_t* at = cells();
    for (int i = 0; i < columns * rows; ++i) {
        at[2 * i] = ' ';
        at[2 * i + 1] = attribute;
    }
    setCursor(0, 0);
    vga_.noteChange();
}

// Called before put() stores the new cursor, so cursorColumn() still gives the column the
// character was written at. The fill attribute must be read before the bottom line is overwritten.
void TextScreen::scrollUp() {
    uint8_t* at = cells();
    // The new bottom line takes the attribute under the cursor, as the BIOS's does.
    const uint8_t fill = at[2 * ((rows - 1) * columns + cursorColumn()) + 1];
    // Source and target overlap, which memmove allows.
    std::memmove(at, at + 2 * columns, std::size_t{2} * columns * (rows - 1));
    for (int i = 0; i < columns; ++i) {
        at[2 * ((rows - 1) * columns + i)] = ' ';
        at[2 * ((rows - 1) * columns + i) + 1] = fill;
    }
}

void TextScreen::put(uint8_t character) {
    int column = cursorColumn();
    int row = cursorRow();
    auto lineFeed = [&] {
        if (++row == rows) {
            scrollUp();
            row = rows - 1;
        }
    };
    switch (character) {
        case bel:
            break;  // a beep; the screen stays as it is
        case bs:
            column = column > 0 ? column - 1 : 0;
            break;
        case lf:
            lineFeed();
            break;
        case cr:
            column = 0;
            break;
        default:
            // Only the character byte changes; the cell keeps its attribute.
            cells()[2 * (row * columns + column)] = character;
            // The wrap comes at once, not with the next character: writing at column 79 of row 24
            // scrolls and leaves the cursor at column 0 of row 24.
            if (++column == columns) {
                column = 0;
                lineFeed();
            }
            break;
    }
    setCursor(column, row);
    vga_.noteChange();
}

void TextScreen::write(std::string_view text) {
    for (const char c : text) {
        if (c == '\n') {
            put(cr);
        }
        put(static_cast<uint8_t>(c));
    }
}

}  // namespace pc
