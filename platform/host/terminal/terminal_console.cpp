#include "platform/host/terminal/terminal_console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/host/terminal/end_signals.h"
#include "platform/host/terminal/text_out.h"

namespace host {

TerminalConsole::TerminalConsole() {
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
    return !endOfInput_ && !pending_.empty();
}

void TerminalConsole::awaitInput(pc::TimeNs hostTimeoutNs) {
    readInput(static_cast<int>(hostTimeoutNs / pc::nsPerMs));
}

}  // namespace host
