// The window's title and the page's status: what the machine is doing that the picture does
// not show (paused, fast-forward, a rewind, its speed, a wait for the user, the end). Every title
// the window shows, and the page's status line, is made here.
#pragma once

#include <string>

#include "platform/pc/machine.h"

namespace host {

struct WindowTitleState {
    pc::RunMode runMode = pc::RunMode::normal;
    double framesPerSecond = 70.0;  // 0: no limit
    pc::InputWait wait = pc::InputWait::none;
    // The program has ended; the window shows its last text screen until a key.
    bool ended = false;
    // At the end: the launcher's notes about the demo's files (the host file behind a DOS
    // path, what is wrong with it), which the demo's own screen does not tell.
    std::string notes = {};
    // A rewind is held: the run's pictures go backwards.
    bool rewinding = false;
    bool operator==(const WindowTitleState&) const = default;
};

WindowTitleState windowTitleState(const pc::Machine& machine);
std::string windowTitle(const WindowTitleState& state);
// The same without the program's name, for a status line ("70 fps - press a key",
// "paused"); the end is the frontend's to say.
std::string runStateText(const WindowTitleState& state);
// The machine's speed as those say it: "70 fps", "140 fps", "max speed" for no limit.
std::string speedText(double framesPerSecond);

}  // namespace host
