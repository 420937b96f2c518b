/*
 * The text is made from a snapshot of the machine alone, so equal snapshots give equal words. The
 * snapshot taken here leaves the end and its notes at their defaults; a caller fills them in. The
 * strongest state wins: the end, then a rewind, then a pause, and only then the speed.
 */
#include "platform/host/window_title.h"

#include <cmath>
#include <cstdio>

namespace host {

WindowTitleState windowTitleState(const pc::Machine& machine) {
    return {.runMode = machine.runMode(),
            .framesPerSecond = machine.config().framesPerSecond,
            .wait = machine.inputWait(),
            .rewinding = machine.moments().rewinding()};
}

std::string windowTitle(const WindowTitleState& state) {
    if (state.ended) {
        return "taedquen - the demo has ended: press a key or close the window" +
               (state.notes.empty() ? std::string() : " - " + state.notes);
    }
    return "taedquen - " + runStateText(state);
}

std::string runStateText(const WindowTitleState& state) {
    if (state.rewinding) {
        return "rewind";
    }
    if (state.runMode == pc::RunMode::paused) {
        return "paused";
    }
    std::string title = state.runMode == pc::RunMode::fastForward
                            ? "fast-forward"
                            : speedText(state.framesPerSecond);
    // Reached only while the program runs, so a rewind or a pause hides the wait.
    switch (state.wait) {
        case pc::InputWait::key:
            title += " - press a key";
            break;
        case pc::InputWait::yesNo:
            title += " - answer y or n";
            break;
        case pc::InputWait::line:
        case pc::InputWait::hold:
            title += " - press Enter";
            break;
        case pc::InputWait::none:
            break;
    }
    return title;
}

std::string speedText(double framesPerSecond) {
    if (framesPerSecond <= 0) {
        return "max speed";
    }
    char speed[32];
    // Rounds to a tenth, and %g drops a trailing zero: 59.94 gives "59.9 fps", 69.96 gives "70
    // fps".
    std::snprintf(speed, sizeof speed, "%g fps", std::round(framesPerSecond * 10) / 10);
    return speed;
}

}  // namespace host
