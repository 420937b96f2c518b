// A line read from the keyboard as DOS reads one: keys from the BIOS buffer, echoed on the
// text screen, Backspace taking back the last character, Enter ending the line, at most
// 255 characters kept (further ones beep). When the buffer is empty, a line typed at the
// terminal is typed into it, characters and Enter; the end of the terminal's input reads
// as the end of the line unless a frontend still takes keys (a window).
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
