// The page's own controls into the demo's keys by the table of pad_keys.h: the on-screen
// buttons (touch.js) and the browser's gamepads (gamepads.js) report what they hold through
// the functions taedquen_control and taedquen_gamepad at any time, also while the program
// is suspended in a wait; the keys are typed at the machine's next service point, with the
// typematic repeat in machine time. The page learns the table from taedquen_controls. The
// page's window (web_page.h) runs it at its service points.
#pragma once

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
};

}  // namespace host
