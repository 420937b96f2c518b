#include "platform/pc/line_input.h"

#include <algorithm>

#include "platform/pc/bios_keys.h"
#include "platform/pc/machine.h"

namespace pc {

namespace {
constexpr uint8_t ctrlC = 0x03;
constexpr uint8_t backspace = 0x08;
constexpr uint8_t enter = 0x0D;
constexpr uint16_t enterKeyWord = 0x1C0D;
// How long one wait for the terminal blocks when nothing else can happen.
constexpr TimeNs terminalWaitNs = 5 * nsPerMs;
}  // namespace

uint16_t keyWordForCharacter(uint8_t character) {
    for (int k = 0; k < static_cast<int>(Key::count); ++k) {
        for (const bool shift : {false, true}) {
            const auto word = biosKeyWord(static_cast<Key>(k), {shift, false, false, false});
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
    const auto character = static_cast<uint8_t>(keyWord & 0xFF);
    if (character == enter) {
        echo(machine, "\n");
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
        machine.requestBreak();
    } else if (character >= 0x20 && character != 0x7F && character != 0xE0) {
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
    while (!typing_.empty() && machine.keyboard().push(typing_.front())) {
        typing_.pop_front();
    }
}

TimeNs LineInput::hostNs(const Machine& machine) {
    return static_cast<TimeNs>(machine.clock().hostSeconds() * static_cast<double>(nsPerSecond));
}

void LineInput::wait(Machine& machine, bool terminalLive, bool typing) {
    if (!terminalLive || !machine.clock().isVirtual()) {
        machine.scheduler().idleUntilEvent();
        return;
    }
    // A person can type at the terminal: the machine's time keeps to theirs, and stands
    // while their line may be under way.
    const TimeNs now = machine.now();
    const TimeNs allowed =
        typing ? now : std::max(now, readStartNs_ + (hostNs(machine) - readStartHostNs_));
    const TimeNs next = machine.scheduler().nextEventTime();
    if (next <= allowed) {
        machine.scheduler().idleUntilEvent(allowed);
        return;
    }
    // Nothing is due before the person's time catches up: wait for the terminal meanwhile.
    const TimeNs ahead = next == never || typing ? terminalWaitNs : next - allowed;
    machine.console()->awaitInput(std::clamp<TimeNs>(ahead, nsPerMs, terminalWaitNs));
}

std::string LineInput::read(Machine& machine) {
    std::string line;
    readStartNs_ = machine.now();
    readStartHostNs_ = hostNs(machine);
    for (;;) {
        machine.scheduler().service();
        if (auto word = machine.keyboard().take()) {
            if (take(machine, *word, line)) {
                return line;
            }
            continue;
        }
        if (!typing_.empty()) {
            typeTerminalKeys(machine);
            continue;
        }
        bool terminalLive = false;
        bool typing = false;
        if (Console* console = machine.console()) {
            std::string typed;
            const Console::Input input = console->takeLine(typed);
            if (input == Console::Input::line) {
                for (const char c : typed) {
                    typing_.push_back(keyWordForCharacter(static_cast<uint8_t>(c)));
                }
                typing_.push_back(enterKeyWord);
                echoFromTerminal_ = true;
                typeTerminalKeys(machine);
                continue;
            }
            terminalLive = input == Console::Input::none;
            typing = terminalLive && console->lineUnderWay();
        }
        if (!terminalLive && !machine.takesKeys()) {
            // Nothing can type the rest of the line: no terminal, no window, no key due.
            return line;
        }
        wait(machine, terminalLive, typing);
    }
}

}  // namespace pc
