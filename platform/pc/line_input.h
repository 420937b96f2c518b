// A line read from the keyboard as DOS reads one for a program's ReadLn (int 21h 3Fh on the
// standard input, as DOS's buffered input 0Ah edits it): keys from the BIOS buffer, echoed
// on the text screen and the console, Backspace taking back the last character, Enter
// ending the line, Ctrl+C echoed as ^C and asking the program to end, at most 255
// characters kept (further ones beep). When the buffer is empty, a line typed at the
// terminal is typed into it, characters and Enter.
//
// The terminal and the key script (or the window) are two keyboards. The end of the
// terminal's input means only that it types nothing more: the read waits for the keys
// still to come from the others, and reads the end of the line only when none can come.
// While a person can type at the terminal (its input has not ended) and no live frontend
// paces the machine, the terminal does (Console::linePacer): machine time passes no faster
// than the person's from the read's start, so that their keys and the script's come in the
// order they are pressed, and not at all while a line is under way there, so that keys
// due later come after that line. A terminal's line is typed at the service point where
// the read finds it, as a window's key would be.
// Not emulated: DOS's template keys (F1-F6, Ins, Esc to start over), Tab's expansion, and
// the Ctrl+P printer echo; function keys, arrows and other control characters add nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/pc/state_bytes.h"

namespace pc {

class Machine;

class LineInput {
  public:
    static constexpr std::size_t maxLength = 255;

    std::string read(Machine& machine);

    void saveState(StateWriter& out) const;
    void restoreState(StateReader& in);

  private:
    // Handles one key word; true when it ended the line.
    bool take(Machine& machine, uint16_t keyWord, std::string& line);
    void echo(Machine& machine, std::string_view text);
    void typeTerminalKeys(Machine& machine);

    std::deque<uint16_t> typing_;  // a terminal line's keys not yet in the BIOS buffer
    bool echoFromTerminal_ = false;
};

// The key word a US keyboard gives for a character (scan code 0 for one it has no key
// for, as Alt and the keypad type it).
uint16_t keyWordForCharacter(uint8_t character);

}  // namespace pc
