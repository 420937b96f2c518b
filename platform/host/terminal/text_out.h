// The demo's text as the launcher passes it on: the text console's mirror on stdout, or on
// stderr once an output has taken stdout for itself (--audio-out /dev/stdout). A write that
// fails (a full disk) is said once on stderr; the run goes on and ends with status 1. A
// closed pipe is no such failure: its SIGPIPE asks the run to end (end_signals.h).
#pragma once

#include <string_view>

namespace host {

// From now on the demo's text goes to stderr: stdout carries an output.
void sendTextToStderr();
// Writes the text and flushes it.
void writeText(std::string_view text);
// Whether a write of the text failed (it was said on stderr).
bool textWriteFailed();

}  // namespace host
