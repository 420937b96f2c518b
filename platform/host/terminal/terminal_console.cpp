#include "platform/host/terminal/terminal_console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/host/terminal/end_signals.h"

namespace host {

TerminalConsole::TerminalConsole() {
    installEndSignals();
}

TerminalConsole::~TerminalConsole() {
    restoreEndSignals();
}

void TerminalConsole::clear() {
    if (isatty(STDOUT_FILENO)) {
        std::fputs("\x1b[2J\x1b[H", stdout);
        std::fflush(stdout);
    }
}

void TerminalConsole::write(std::string_view text) {
    // An empty view may have no data pointer, which fwrite must not get.
    if (!text.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    std::fflush(stdout);
}

void TerminalConsole::service(pc::Machine& machine) {
    if (const unsigned requests = endRequests(); requests != endRequestsSeen_) {
        endRequestsSeen_ = requests;
        machine.requestBreak();
    }
}

bool TerminalConsole::readLine(pc::Machine& machine, std::string& line) {
    line.clear();
    for (;;) {
        const auto end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return true;
        }
        if (endOfInput_) {
            line = pending_;
            const bool any = !pending_.empty();
            pending_.clear();
            return any;
        }
        // Keep the machine running (music, window) while the user types.
        machine.service();
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&input, 1, 5);
        if (ready < 0 && errno != EINTR) {
            endOfInput_ = true;
            continue;
        }
        if (ready <= 0) {
            continue;
        }
        char chunk[256];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            endOfInput_ = got == 0 || errno != EINTR;
            continue;
        }
        pending_.append(chunk, static_cast<std::size_t>(got));
    }
}

}  // namespace host
