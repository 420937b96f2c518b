// The page's input into the demo's keys, in the order it came: the keys typed into the canvas
// (web_page.h), and by the table of controls.h the on-screen buttons (touch.js) and the
// browser's gamepads (gamepads.js), which report what they hold through the functions
// taedquen_control and taedquen_gamepad at any time, also while the program is suspended in
// a wait. The keys are typed at the machine's next service point, with the typematic repeat
// in machine time (a held key of the keyboard as the PC's, the browser's own repeats not). The page
// learns the table from taedquen_controls, and is told each key typed and what the machine holds.
// The page's window runs it at its service points.
#pragma once

#include "platform/host/control_keys.h"
#include "platform/pc/machine.h"

namespace host {

class WebControls : public pc::Frontend {
  public:
    WebControls();
    ~WebControls() override;
    WebControls(const WebControls&) = delete;
    WebControls& operator=(const WebControls&) = delete;

    void service(pc::Machine& machine) override;
    pc::TimeNs nextEventTime(const pc::Machine& machine) const override;
    // A key pressed in the canvas (repeated while held) and let go, in their turn among the
    // controls' presses; a key typed once (the Pause key).
    static void pressKey(pc::Key key, pc::KeyStroke stroke);
    static void releaseKey(pc::Key key);
    static void typeKey(pc::KeyStroke key);

  private:
    HeldSet toldDown_;  // what the page was last told the machine holds
};

}  // namespace host
