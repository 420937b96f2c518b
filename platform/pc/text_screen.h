// The BIOS's text output on mode 03h's screen: the teletype (int 10h AH=0Eh) with CR, LF,
// BS and BEL, scrolling at the bottom line, the cursor position kept in the BIOS data
// area (0040:0050) and shown by the VGA's cursor; and clearing the screen in the current
// attribute (the CRT unit's ClrScr and TextAttr).
// Not emulated: pages other than 0, windows (the CRT unit's Window), cursor moves and
// scrolling as calls of their own (int 10h 02h, 06h, 07h), reading the cursor or a cell
// through the BIOS (03h, 08h), writing with an attribute (09h), and the BEL's sound.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc/memory.h"
#include "platform/pc/vga.h"

namespace pc {

class TextScreen {
  public:
    static constexpr uint32_t cursorColumnPhysical = 0x450;  // 0040:0050, page 0
    static constexpr uint32_t cursorRowPhysical = 0x451;

    TextScreen(Memory& memory, Vga& vga);

    // What the BIOS notes after a mode set: the mode, 80 columns, 25 rows, the cursor home.
    void modeSet(uint8_t mode);
    // Blanks in the current attribute over the whole screen; the cursor goes home.
    void clear();
    // The teletype, one character at a time; a '\n' is a line end, CR LF.
    void write(std::string_view text);
    void put(uint8_t character);

    int cursorColumn() const;
    int cursorRow() const;
    void setCursor(int column, int row);
    // Character (low byte) and attribute (high byte) of a cell.
    uint16_t cell(int column, int row) const;
    // Whether any cell shows a character other than a blank.
    bool holdsText() const;

    // The attribute of clears (TextAttr): light grey on black.
    uint8_t attribute = 0x07;

    // The screen itself is in memory; only the attribute is its own.
    void saveState(StateWriter& out) const { out.put(attribute); }
    void restoreState(StateReader& in) { in.get(attribute); }

  private:
    uint8_t* cells() { return memory_.at(Vga::textMemoryPhysical); }
    void scrollUp();

    Memory& memory_;
    Vga& vga_;
};

}  // namespace pc
