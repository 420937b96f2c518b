/*
 * Reads a line in a loop over service points: each pass services the scheduler, moves terminal
 * input towards the keyboard buffer and handles one key word, or idles until the next event when
 * there is none. A terminal's line becomes key words in typing_, which go through the same buffer
 * as other keys. typing_ and echoFromTerminal_ are saved with the machine, while the line read so
 * far lives only in read itself.
 */
#include "platform/pc/line_input.h"

#include "platform/pc/bios_keys.h"
#include "platform/pc/machine.h"

namespace pc {

namespace {
constexpr uint8_t ctrlC = 0x03;
constexpr uint8_t backspace = 0x08;
constexpr uint8_t enter = 0x0D;
constexpr uint16_t enterKeyWord = 0x1C0D;
}  // namespace

uint16_t keyWordForCharacter(uint8_t character) {
    for (int k = 0; k < static_cast<int>(Key::count); ++k) {
        for (const bool shift : {false, true}) {
            const auto word = biosKeyWord(static_cast<Key>(k), {shift, false, false, false});
            // Keys are tried in Key's order, unshifted before shifted, and the first match wins.
            // Words without a scan code are passed over.
            if (word && (*word & 0xFF) == character && (*word >> 8) != 0) {
                return *word;
            }
        }
    }
    return character;
}

void LineInput::echo(Machine& machine, std::string_view text) {
    machine.textScreen().write(text);
    // The terminal shows what it typed itself.
    if (!echoFromTerminal_) {
        machine.consoleMirror(text);
    }
}

bool LineInput::take(Machine& machine, uint16_t keyWord, std::string& line) {
    // Only the low byte decides: 0x1C0D and a bare 0x000D both end the line.
    const auto character = static_cast<uint8_t>(keyWord & 0xFF);
    if (character == enter) {
        echo(machine, "\n");
        // Cleared after the echo, so the terminal's own newline is not sent back to it, while
        // later keys are mirrored again.
        echoFromTerminal_ = false;
        return true;
    }
    if (character == backspace) {
        if (!line.empty()) {
            line.pop_back();
            echo(machine, "\b \b");
        }
    } else if (character == ctrlC) {
        echo(machine, "^C\n");
        // Only asks for the end: the line is not finished, and read goes on with its loop.
        machine.requestBreak();
    } else if (character >= 0x20 && character != 0x7F && character != 0xE0) {
        // With 255 characters held, the next one beeps and the line stays as it is. Enter and
        // Backspace are handled above, so they still work then.
        if (line.size() < maxLength) {
            line.push_back(static_cast<char>(character));
            echo(machine, std::string_view(&line.back(), 1));
        } else {
            echo(machine, "\a");
        }
    }
    // Function keys, arrows and other control characters add nothing.
    return false;
}

void LineInput::typeTerminalKeys(Machine& machine) {
    const InputStamp stamp = machine.inputStamp();
    // A full buffer refuses the key, and the rest waits in typing_. A line of 20 characters and
    // Enter is 21 words: 15 go into an empty buffer now, 6 once read finds it empty again.
    while (!typing_.empty() && machine.keyboard().push(typing_.front(), stamp)) {
        machine.moments().noteTyped(KeyStroke::word(typing_.front()));
        typing_.pop_front();
        machine.scheduler().noteInput();
    }
}

void LineInput::saveState(StateWriter& out) const {
    out.putVector(std::vector<uint16_t>(typing_.begin(), typing_.end()));
    out.put(echoFromTerminal_);
}

void LineInput::restoreState(StateReader& in) {
    std::vector<uint16_t> typing;
    in.getVector(typing);
    typing_.assign(typing.begin(), typing.end());
    in.get(echoFromTerminal_);
}

namespace {

// A pacer in the machine for as long as a scope lasts.
class PacedBy {
  public:
    // The earlier pacer is put back however the scope ends, so the terminal sets the pace for a
    // single idle wait only.
    PacedBy(Machine& machine, Pacer* pacer) : machine_(machine), was_(machine.pacer()) {
        machine.setPacer(pacer);
    }
    ~PacedBy() { machine_.setPacer(was_); }
    PacedBy(const PacedBy&) = delete;
    PacedBy& operator=(const PacedBy&) = delete;

  private:
    Machine& machine_;
    Pacer* was_;
};

}  // namespace

std::string LineInput::read(Machine& machine) {
    std::string line;
    // Asked for once, so the pace counts from the moment the read starts. A pacer already in the
    // machine takes precedence.
    Pacer* terminalPacer = machine.console() != nullptr && machine.pacer() == nullptr
                               ? machine.console()->linePacer(machine.now())
                               : nullptr;
    for (;;) {
        machine.scheduler().service();
        // Looked up each time: a seek that runs the machine unseen takes the console away
        // (moments.h).
        Console* console = machine.console();
        KeyboardBuffer& keyboard = machine.keyboard();
        // What the terminal typed goes in at this service point, and is taken at it.
        Console::Input input = Console::Input::ended;
        // The terminal is asked only when all earlier keys are used up. Otherwise input stays
        // ended, which does no harm: a key is then there to take, and the pass never reaches the
        // check below.
        if (keyboard.count() == 0 && typing_.empty() && console != nullptr) {
            std::string typed;
            input = console->takeLine(typed);
            if (input == Console::Input::line) {
                for (const char c : typed) {
                    typing_.push_back(keyWordForCharacter(static_cast<uint8_t>(c)));
                }
                typing_.push_back(enterKeyWord);
                echoFromTerminal_ = true;
            }
        }
        if (keyboard.count() == 0) {
            typeTerminalKeys(machine);
        }
        if (auto word = keyboard.take(KeyTaker::lineRead)) {
            if (take(machine, *word, line)) {
                return line;
            }
            continue;
        }
        const bool terminalLive = input == Console::Input::none;
        // takesKeys also notes in the record where keys ended, so it is asked only once the
        // terminal can give nothing more.
        if (!terminalLive && !machine.takesKeys()) {
            // Nothing can type the rest of the line: no terminal, no window, no key due.
            return line;
        }
        if (terminalLive && terminalPacer != nullptr) {
            const PacedBy paced(machine, terminalPacer);
            machine.scheduler().idleUntilEvent();
        } else {
            machine.scheduler().idleUntilEvent();
        }
    }
}

}  // namespace pc
