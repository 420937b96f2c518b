/*
 * Turns end signals into a count that the run can poll. The handler does little more than store
 * atomics; a caller compares endRequests() with the count it last saw, and lastEndSignal() names
 * the latest signal.
 */
#include "platform/host/terminal/end_signals.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace host {

namespace {

constexpr int endSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGPIPE};

std::atomic<unsigned> requests{0};
std::atomic<int> lastSignal{0};
std::atomic<bool> pipeClosed{false};
bool installed = false;
// stderr when it is a terminal that echoes Ctrl+C as "^C": the launcher's next line then
// starts on a line of its own.
int echoedOn = -1;

bool echoesControlKeys(int fd) {
    termios modes{};
    return ::isatty(fd) != 0 && ::tcgetattr(fd, &modes) == 0 && (modes.c_lflag & ECHO) != 0 &&
           (modes.c_lflag & ECHOCTL) != 0;
}

extern "C" void onEndSignal(int signal) {
    // exchange gives the old value: the first SIGPIPE passes and counts, later ones return with
    // lastSignal unchanged.
    if (signal == SIGPIPE && pipeClosed.exchange(true)) {
        return;
    }
    if ((signal == SIGINT || signal == SIGQUIT) && echoedOn >= 0) {
        // write is async-signal-safe, which stdio is not.
        [[maybe_unused]] const auto written = ::write(echoedOn, "\n", 1);
    }
    // Stored before the count rises, so whoever sees the new count finds this signal or a later
    // one.
    lastSignal.store(signal);
    requests.fetch_add(1);
}

}  // namespace

void installEndSignals() {
    if (installed) {
        return;
    }
    installed = true;
    // Set before the handlers go in, since onEndSignal reads it.
    echoedOn = echoesControlKeys(STDERR_FILENO) ? STDERR_FILENO : -1;
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : endSignals) {
        sigaction(signal, &action, nullptr);
    }
}

void restoreEndSignals() {
    if (!installed) {
        return;
    }
    installed = false;
    for (const int signal : endSignals) {
        // The default action comes back, not a handler from before the install; the request count
        // stays.
        std::signal(signal, SIG_DFL);
    }
}

unsigned endRequests() {
    return requests.load();
}

const char* lastEndSignal() {
    switch (lastSignal.load()) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGQUIT:
            return "SIGQUIT";
        case SIGUSR1:
            return "SIGUSR1";
        case SIGPIPE:
            return "SIGPIPE";
        default:
            return "";
    }
}

}  // namespace host
