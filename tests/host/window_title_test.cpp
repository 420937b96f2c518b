// The window's title for each state of the machine, and the speed steps of Ctrl+F11 and
// Ctrl+F12.
#include "platform/host/window_title.h"

#include <gtest/gtest.h>

#include "platform/host/speed_steps.h"

namespace {

using pc::InputWait;
using pc::RunMode;

// A speed of 0 reads as "max speed" rather than "0 fps", and a fraction is kept, as in 62.5. The
// line and hold waits share one wording, and fast-forward hides the speed but still shows the
// wait.
TEST(WindowTitle, SaysWhatTheMachineDoesAndWhatTheDemoWaitsFor) {
    struct Case {
        host::WindowTitleState state;
        const char* title;
    };
    const Case cases[] = {
        {{RunMode::normal, 70, InputWait::none}, "taedquen - 70 fps"},
        {{RunMode::normal, 35, InputWait::key}, "taedquen - 35 fps - press a key"},
        {{RunMode::normal, 0, InputWait::yesNo}, "taedquen - max speed - answer y or n"},
        {{RunMode::normal, 280, InputWait::line}, "taedquen - 280 fps - press Enter"},
        {{RunMode::normal, 70, InputWait::hold}, "taedquen - 70 fps - press Enter"},
        {{RunMode::normal, 62.5, InputWait::none}, "taedquen - 62.5 fps"},
        {{RunMode::fastForward, 70, InputWait::key}, "taedquen - fast-forward - press a key"},
        // Paused, nothing else matters.
        {{RunMode::paused, 140, InputWait::key}, "taedquen - paused"},
    };
    // The fourth member marks the demo as ended, which replaces the speed and wait texts; the
    // fifth is a note added after a further " - ".
    const host::WindowTitleState ended{RunMode::normal, 70, InputWait::none, true,
                                       "C:\\x.asc (\"/home/x.asc\") has lines that end in LF"};
    EXPECT_EQ(host::windowTitle(ended),
              "taedquen - the demo has ended: press a key or close the window - C:\\x.asc "
              "(\"/home/x.asc\") has lines that end in LF");
    for (const Case& c : cases) {
        EXPECT_EQ(host::windowTitle(c.state), c.title);
        // The page's status line says the same, without the program's name.
        EXPECT_EQ("taedquen - " + host::runStateText(c.state), c.title);
    }
}

// Here 0 means max speed, so it ranks above 280.
TEST(SpeedSteps, StepThroughThirtyFiveToMaxAndStayAtTheEnds) {
    struct Case {
        double from;
        bool faster;
        double to;
    };
    // A speed between steps moves to the nearest step in the asked direction: 100 goes up to 140
    // or down to 70. Beyond the ends, 500 goes up to 0 and down to 280, while 20 stays put going
    // down, since no lower step exists.
    const Case cases[] = {
        {70, true, 140},  {140, true, 280},  {280, true, 0},  {0, true, 0},    {35, true, 70},
        {0, false, 280},  {280, false, 140}, {70, false, 35}, {35, false, 35}, {100, true, 140},
        {100, false, 70}, {20, false, 20},   {20, true, 35},  {500, true, 0},  {500, false, 280},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::steppedSpeed(c.from, c.faster), c.to)
            << c.from << (c.faster ? " up" : " down");
    }
}

}  // namespace
