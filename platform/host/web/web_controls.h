// The page's input into the demo's keys, in the order it came: the keys typed into the canvas
// (web_page.h), and by the table of pad_keys.h the on-screen buttons (touch.js) and the
// browser's gamepads (gamepads.js), which report what they hold through the functions
// taedquen_control and taedquen_gamepad at any time, also while the program is suspended in
// a wait. The keys are typed at the machine's next service point, the controls' with the
// typematic repeat in machine time. The page learns the table from taedquen_controls, and
// is told each key typed and what the machine holds. The page's window runs it at its
// service points.
#pragma once

#include "platform/host/pad_keys.h"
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
    // A key typed into the canvas, in its turn among the controls' presses.
    static void typeKey(pc::KeyStroke key);

  private:
    ControlSet toldDown_;  // what the page was last told the machine holds
};

}  // namespace host
