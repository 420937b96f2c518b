// A line read from the keyboard as DOS reads one for a program's ReadLn (int 21h 3Fh on the
// standard input, as DOS's buffered input 0Ah edits it): keys from the BIOS buffer, echoed
// on the text screen and the console, Backspace taking back the last character, Enter
// ending the line, Ctrl+C echoed as ^C and asking the program to end, at most 255
// characters kept (further ones beep). When the buffer is empty, a line typed at the
// terminal is typed into it, characters and Enter; the end of the terminal's input reads
// as the end of the line unless a frontend still takes keys (a window).
// Not emulated: DOS's template keys (F1-F6, Ins, Esc to start over), Tab's expansion, and
// the Ctrl+P printer echo; function keys, arrows and other control characters add nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace pc {

class Machine;

class LineInput {
  public:
    static constexpr std::size_t maxLength = 255;

    std::string read(Machine& machine);

  private:
    // Handles one key word; true when it ended the line.
    bool take(Machine& machine, uint16_t keyWord, std::string& line);
    void echo(Machine& machine, std::string_view text);
    void typeTerminalKeys(Machine& machine);
    void wait(Machine& machine, bool terminalLive);

    std::deque<uint16_t> typing_;  // a terminal line's keys not yet in the BIOS buffer
    bool echoFromTerminal_ = false;
};

// The key word a US keyboard gives for a character (scan code 0 for one it has no key
// for, as Alt and the keypad type it).
uint16_t keyWordForCharacter(uint8_t character);

}  // namespace pc
