#include "platform/host/terminal/terminal_console.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/host/terminal/end_signals.h"
#include "platform/host/terminal/text_out.h"
#include "platform/pc/line_input.h"

namespace host {

namespace {

// How often a key wait looks at the terminal, in machine time; headless, the longest it
// then waits for the person in host time.
constexpr pc::TimeNs keyWaitLookNs = 5 * pc::nsPerMs;
constexpr uint16_t enterKeyWord = 0x1C0D;
constexpr int lookPausedMs = 5;

}  // namespace

TerminalConsole::TerminalConsole() : isTerminal_(::isatty(STDIN_FILENO) == 1) {
    installEndSignals();
}

TerminalConsole::~TerminalConsole() {
    restoreEndSignals();
}

void TerminalConsole::write(std::string_view text) {
    writeText(text);
}

void TerminalConsole::service(pc::Machine& machine) {
    if (const unsigned requests = endRequests(); requests != endRequestsSeen_) {
        endRequestsSeen_ = requests;
        machine.requestBreak();
    }
    if (typesIntoKeyWait(machine) && machine.now() >= nextLookNs_) {
        typeIntoKeyWait(machine);
    }
}

bool TerminalConsole::typesIntoKeyWait(const pc::Machine& machine) const {
    // Lines typed before the end of the input still count.
    if (!isTerminal_ || (endOfInput_ && pending_.empty()) ||
        machine.inputWait() != pc::InputWait::key) {
        return false;
    }
    // Not from the background of the terminal that controls the process, where a read
    // would stop it (another terminal has no such foreground).
    const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
    return foreground < 0 || foreground == ::getpgrp();
}

bool TerminalConsole::pacesKeyWait(const pc::Machine& machine) const {
    return !endOfInput_ && machine.pacer() == nullptr && !machine.keysMayCome() &&
           typesIntoKeyWait(machine);
}

pc::TimeNs TerminalConsole::nextEventTime(const pc::Machine& machine) const {
    return pacesKeyWait(machine) ? std::max(nextLookNs_, machine.now()) : pc::never;
}

void TerminalConsole::typeIntoKeyWait(pc::Machine& machine) {
    nextLookNs_ = machine.now() + keyWaitLookNs;
    const bool paces = pacesKeyWait(machine);
    if (paces && !saidKeyWait_) {
        saidKeyWait_ = true;
        std::fputs(
            "taedquen: the demo waits for a key: Enter here passes it (Ctrl+D: no more "
            "input, Ctrl+C: the end)\n",
            stderr);
    }
    readInput(paces ? static_cast<int>(keyWaitLookNs / pc::nsPerMs) : 0);
    std::string line;
    if (takeLine(line) != Input::line) {
        return;
    }
    for (const char c : line) {
        machine.typeKey(pc::KeyStroke::word(pc::keyWordForCharacter(static_cast<uint8_t>(c))));
    }
    machine.typeKey(pc::KeyStroke::word(enterKeyWord));
}

void TerminalConsole::readInput(int timeoutMs) {
    if (endOfInput_) {
        return;
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, timeoutMs);
    if (ready < 0) {
        endOfInput_ = errno != EINTR;
        return;
    }
    if (ready == 0) {
        return;
    }
    char chunk[256];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got <= 0) {
        endOfInput_ = got == 0 || errno != EINTR;
        return;
    }
    pending_.append(chunk, static_cast<std::size_t>(got));
    // A line that goes on without end (a file with no line ends, a device) is held to the
    // length a terminal's line can have; the input ends there.
    const std::size_t lastEnd = pending_.rfind('\n');
    const std::size_t lineStart = lastEnd == std::string::npos ? 0 : lastEnd + 1;
    if (pending_.size() - lineStart > maxLineBytes) {
        pending_.resize(lineStart + maxLineBytes);
        endOfInput_ = true;
        std::fprintf(stderr,
                     "taedquen: stdin: a line longer than %zu bytes; the input ends there\n",
                     maxLineBytes);
    }
}

pc::Console::Input TerminalConsole::takeLine(std::string& line) {
    readInput(0);
    const auto end = pending_.find('\n');
    if (end != std::string::npos) {
        line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return Input::line;
    }
    if (endOfInput_ && !pending_.empty()) {
        // A last line without its end.
        line = std::move(pending_);
        pending_.clear();
        return Input::line;
    }
    return endOfInput_ ? Input::ended : Input::none;
}

bool TerminalConsole::lineUnderWay() const {
    return !endOfInput_ && !pending_.empty() && pending_.find('\n') == std::string::npos;
}

pc::Pacer* TerminalConsole::linePacer(pc::TimeNs nowNs) {
    if (endOfInput_) {
        return nullptr;
    }
    // The host's time is read only once the read waits for the terminal.
    readStartNs_ = nowNs;
    readStartTaken_ = false;
    return this;
}

pc::TimeNs TerminalConsole::hostSinceReadNs() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                readStartHost_)
        .count();
}

pc::TimeNs TerminalConsole::pace(pc::Machine&, pc::TimeNs now, pc::TimeNs target, bool) {
    // How long one look at the terminal blocks.
    constexpr int lookMs = 5;
    if (!readStartTaken_) {
        readStartTaken_ = true;
        readStartHost_ = std::chrono::steady_clock::now();
    }
    for (;;) {
        if (endOfInput_) {
            return target;  // nobody types there any more: nothing to keep pace with
        }
        const pc::TimeNs allowed = readStartNs_ + hostSinceReadNs();
        if (inputWaiting() || endRequests() != endRequestsSeen_) {
            return std::clamp(allowed, now + 1, target);  // a line's or an end's turn
        }
        if (lineUnderWay()) {
            readInput(lookMs);  // the machine stands until the line is whole
            continue;
        }
        if (allowed >= target) {
            return target;
        }
        const pc::TimeNs aheadNs = target - allowed;
        readInput(static_cast<int>(
            std::min<pc::TimeNs>((aheadNs + pc::nsPerMs - 1) / pc::nsPerMs, lookMs)));
    }
}

bool TerminalConsole::inputWaiting() const {
    return pending_.find('\n') != std::string::npos;
}

void TerminalConsole::whilePaused(pc::Machine&) {
    readInput(lookPausedMs);
}

}  // namespace host
