/*
 * Turns a signal number into words for a message: a linear search of a fixed table, then the C
 * library's description for numbers not in it.
 */
#include "platform/host/signal_names.h"

#include <csignal>
#include <cstring>

namespace host {

namespace {

struct KnownSignal {
    int signal;
    const char* name;
    const char* cause;
};

// The entries use the <csignal> macros, since some signal numbers differ between Unix systems.
constexpr KnownSignal knownSignals[] = {
    {SIGHUP, "SIGHUP", "its terminal closed"},
    {SIGINT, "SIGINT", "Ctrl+C"},
    {SIGQUIT, "SIGQUIT", "Ctrl+\\"},
    {SIGILL, "SIGILL", "an illegal instruction"},
    {SIGABRT, "SIGABRT", "an abort"},
    {SIGBUS, "SIGBUS", "a bus error"},
    {SIGFPE, "SIGFPE", "an arithmetic error"},
    {SIGKILL, "SIGKILL", "killed outright"},
    {SIGSEGV, "SIGSEGV", "a bad memory access"},
    {SIGPIPE, "SIGPIPE", "a pipe with no reader"},
    {SIGTERM, "SIGTERM", "asked to end"},
    {SIGXCPU, "SIGXCPU", "the CPU-time limit"},
    {SIGXFSZ, "SIGXFSZ", "the file-size limit"},
};

}  // namespace

std::string signalDescription(int signal) {
    for (const KnownSignal& known : knownSignals) {
        if (known.signal == signal) {
            return std::string(known.name) + " (" + known.cause + ")";
        }
    }
    // strsignal may return null on some systems; the text is then the number alone, such as
    // "signal 40".
    const char* description = ::strsignal(signal);
    return "signal " + std::to_string(signal) +
           (description != nullptr ? " (" + std::string(description) + ")" : std::string());
}

}  // namespace host
