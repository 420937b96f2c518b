/*
 * Turns end signals into a count that the rest of the program polls: the handler touches nothing
 * but atomics and returns, so the process goes on running. A reader keeps the count it last saw
 * and takes a different one as a new request, as TerminalConsole::service does.
 */
#include "platform/host/terminal/end_signals.h"

#include <atomic>
#include <csignal>

namespace host {

namespace {

constexpr int endSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGPIPE};

std::atomic<unsigned> requests{0};
std::atomic<int> lastSignal{0};
std::atomic<bool> pipeClosed{false};
bool installed = false;

extern "C" void onEndSignal(int signal) {
    // exchange gives the old value: the first SIGPIPE finds false and is counted, later ones
    // return here.
    if (signal == SIGPIPE && pipeClosed.exchange(true)) {
        return;
    }
    // Stored before the count rises, so whoever sees the new count finds this signal, or a later
    // one, in lastSignal.
    lastSignal.store(signal);
    requests.fetch_add(1);
}

}  // namespace

void installEndSignals() {
    if (installed) {
        return;
    }
    installed = true;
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
