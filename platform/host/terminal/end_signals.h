// The signals that ask a run to end: Ctrl+C (SIGINT), Ctrl+\ (SIGQUIT), a closed terminal
// (SIGHUP), kill (SIGTERM, SIGUSR1) and a reader of stdout that went away (SIGPIPE). Each
// becomes a request that the machine takes at its next service point, so the program
// leaves through its own exit and every output file is finished; writers that could block
// look at the count so that they never hold the run up once an end is asked for.
#pragma once

namespace host {

// Catches the signals above (once; later calls change nothing).
void installEndSignals();
// Gives the signals back their default actions.
void restoreEndSignals();
// End requests so far: one per signal, SIGPIPE counted once (writing the exit's messages
// into the same closed pipe is no new request).
unsigned endRequests();
// The signal of the last request ("SIGTERM"), or an empty string before any.
const char* lastEndSignal();

}  // namespace host
