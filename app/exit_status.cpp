/*
 * Holds the wording that explains the launcher's exit statuses and lends it out as one read-only
 * view. The help builds its exit status rows from it. Each row splits its explanation in two: a
 * short text that must make sense alone, and a continuation for readers who want the detail.
 */
#include "app/exit_status.h"

namespace app {

namespace {

// The third string goes on where the second stops, so it opens with its own space or punctuation:
// row 4 joins to "the run ended before its moment; a line on stderr names it". The rows are
// printed in this order under a heading that says the first that applies, so moving one changes
// what the help tells.
constexpr ExitStatusEntry table[] = {
    {"0", "the demo's own ends: F10, a declined prompt, a fatal message, Ctrl+C",
     " or another end signal, a closed window. A prompt is declined by any answer but `y`; a "
     "fatal message is one such as a missing model file. The demo ends with 0 whatever went wrong, "
     "as it did under DOS: its text on "
     "standard output tells why"},
    {"N", "after the demo's `Runtime error N at ...`: a file or memory operation failed",
     " (the message reads `Runtime error N at SSSS:OOOO.`)"},
    {"1", "an output failed during the run, or the display or the window went away",
     " (every output finished first). A failed output (a full disk, an ffmpeg that took "
     "nothing for 30 seconds, a file-size limit), the demo's text among them when standard "
     "output cannot take it, is said with its reason on stderr; an error that nothing caught "
     "ends the run as a lost display does; a window that another program destroyed ends the "
     "run through the demo's exit, as a close does, but with this status"},
    {"2", "the launcher refused to start: a bad option, an output that cannot be made",
     ". A bad option includes a number outside its range (a `tN` beyond the machine's clock, "
     "`--speed 1e-10`, a window side of 0, a card's base port over the machine's own chips); an "
     "output cannot be made when it cannot be written, is a pipe (FIFO), socket or folder, is "
     "an input of the run (a file on a mapped drive, the key file of `--keys @FILE`, the "
     "console font; also through a link), is the same file as another output or another name "
     "for the file standard output writes, or is a screenshot whose name does not end in "
     "`.png`. A refused run leaves every file as it was and makes none"},
    {"3", "the demo waited for input that nothing would bring; the launcher ended it",
     ": headless, with no key of the script still due and no terminal to type into, or one "
     "whose input has ended (a title screen's key wait, say, with stdin a pipe, a file or "
     "`/dev/null`; at a terminal, a line typed there passes it); a line on stderr says so"},
    {"4", "a `--screenshot` was never taken: the run ended before its moment",
     "; a line on stderr names it"},
};

}  // namespace

// The view points at a constant array of literals, so it stays valid for the whole run.
std::span<const ExitStatusEntry> exitStatusTable() {
    return table;
}

}  // namespace app
