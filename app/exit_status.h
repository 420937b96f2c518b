// The launcher's exit statuses: the program's own (0, or N after a runtime error), then the
// launcher's own ends; and what each means, for the help.
#pragma once

#include <span>
#include <string_view>

namespace app {

inline constexpr int exitOutputFailed = 1;      // an output failed, or the window was lost
inline constexpr int exitRefused = 2;           // the run did not start
inline constexpr int exitNoInputToCome = 3;     // ended waiting for input nothing would bring
inline constexpr int exitScreenshotMissed = 4;  // a --screenshot never taken

// A status ("3", or "N"), when it is given (all that --help says) and what the manual page
// and the documents add. Literal text stands in backquotes. In the order in which the
// first that applies wins.
struct ExitStatusEntry {
    std::string_view status;
    std::string_view text;
    std::string_view more;
};
std::span<const ExitStatusEntry> exitStatusTable();

}  // namespace app
