// How a frontend that shows a run live (the window, the page, the terminal at a prompt)
// keeps machine time to the host's. The machine never runs ahead of host time; a host that
// falls behind delays the machine's events but never moves them in machine time. The
// scheduler asks the pacer at every step of a wait: the pacer lets host time pass (a
// sleep, the page's turn to the browser) and gives how far the step may go. The steps of a
// wait only split it; the wait still stops at every event and ends at its deadline, so a
// run paced live and the same stamped inputs replayed headless are one run.
#pragma once

#include "platform/pc/machine_time.h"

namespace pc {

class Machine;

class Pacer {
  public:
    virtual ~Pacer() = default;
    // The machine waits at now for target (now < target). forInput: a wait for what only
    // the user brings (a key wait, a line read), which fast-forward does not hurry. Gives
    // the machine time the step goes to, in (now, target].
    virtual TimeNs pace(Machine& machine, TimeNs now, TimeNs target, bool forInput) = 0;
    // While the host's pause holds the machine: lets a little host time pass.
    virtual void whilePaused(Machine& machine) = 0;
    // Whether input has come that the machine takes at a look of its own (a terminal's
    // line, which a line read types): an idle ends at the next service point, as it does
    // where a key was typed.
    virtual bool inputWaiting() const { return false; }
    // The host's clock, for what the machine shows in host time (a rewind's pictures).
    virtual TimeNs hostNowNs() const { return 0; }
    // While the machine stands and shows the past (a rewind): lets host time pass until
    // the frontend wants to look again.
    virtual void whileShowing(Machine& machine) { whilePaused(machine); }
};

}  // namespace pc
