// The machine's scheduler: when the devices, the frontends and the interrupts get their
// turn while the program runs on the host's CPU, and how machine time passes. Machine time
// moves only by the rules below and the costs of what the program does (clock.h), in every
// run alike; a live frontend's pacer (pacer.h) only decides when, in host time, each step
// of a wait is taken. So a run is a function of its inputs and their stamps.
//
//   service point   every BIOS and DOS service starts with one (platform/services.cpp):
//                   it gets its stamp (the machine time, and which of the points at that
//                   time it is); the host's pause holds here (only the frontends run, the
//                   clock stands); the devices come up to now; the display latches its
//                   picture (retrace_latch.h); the frontends run, and are told when what
//                   the program waits for changed; then, outside a handler, the pending
//                   interrupts run (at most 16), the BIOS's Pause hold (bios.h) and a
//                   pending break request (program_end.h)
//   input           a key typed (Machine::typeKey) or a terminal's line typed into the
//                   buffer enters at a service point and carries its stamp
//   waits           waitUntil(t): service points until machine time reaches t, each step
//                   to the next event of a device or a frontend (or t), never beyond; the
//                   steps of one wait lie at distinct times, and a pacer may split a step
//                   (the times between events are no point of the program's, so nothing
//                   it can see depends on how a wait is split)
//   idling          idleUntilEvent: the program polls for what only time or input brings;
//                   time passes to the next event, or in steps of 10 ms when none is
//                   scheduled, and the idle ends at the service point where input came
//   frame pacing    a frame copied to video memory is paced to the machine's frame rate,
//                   from the last frame on; a machine that fell behind does not race
//   key polls       16 int 16h 01h calls in a row that find nothing, with no other service
//                   between them, make a key wait: the machine idles to the next event
//                   instead of spinning; the wait lasts until other work comes
//   retrace polls   two 3DAh reads in a row outside a retrace make a retrace wait: time
//                   passes to the retrace's start
//   no input        waits with no event to come (no device, no frontend) and nothing that
//                   takes keys (no window, no key due) end the program after
//                   MachineConfig::idleWithoutInputLimitNs: a break request, its reason
//                   told to the frontends (Frontend::endRequested)
//   input waits     what the program waits for (frontend.h InputWait): a key wait from the
//                   polls above, a line read and what it answers from its reader
//   moments         a service point is where a seek's moment is reached, where a rewind
//                   shows the past, and where a seek asked by a frontend leaves the
//                   program's stack (moments.h); the host's pause holds no seek
//
// Not here: what the services do (bios.h, dos_files.h, program_end.h), the devices' own
// timing (each device's advanceTo), the host's time and sleeping (pacer.h, the frontends).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/frontend.h"
#include "platform/pc/machine_time.h"
#include "platform/pc/state_bytes.h"
#include "platform/pc/timed_device.h"

namespace pc {

class Machine;

class Scheduler {
  public:
    explicit Scheduler(Machine& machine) : machine_(machine) {}
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void addTimedDevice(TimedDevice* device) { timedDevices_.push_back(device); }
    void removeTimedDevice(TimedDevice* device);
    void setInterruptController(InterruptController* controller) { pic_ = controller; }

    // The service point.
    void service();
    // The last service point's stamp: where an input entering now enters.
    InputStamp stamp() const { return stamp_; }
    // Whether a service point is under way (its frontends, its interrupts, its holds).
    bool inServicePoint() const { return inService_; }
    // Blocks (servicing) until machine time reaches deadline.
    void waitUntil(TimeNs deadline);
    // Lets time pass to the next event, at most to limit, or until input comes.
    void idleUntilEvent(TimeNs limit = never);
    // The earliest event after now that a device or a frontend has scheduled, or never.
    TimeNs nextEventTime() const;
    // An input entered at the current service point (a key typed, a terminal's line).
    void noteInput();

    // After a frame's copy: waits for the frame's slot at framesPerSecond (0: none).
    void paceFrame(double framesPerSecond);
    // The next frame is paced from now (the speed changed).
    void restartFramePacing();

    // int 16h 01h found a key or not.
    void noteKeyPoll(bool found);
    // A blocking key read found the buffer empty: idles until something may bring a key.
    void waitForKey();
    // A read of the input status port.
    void noteRetracePoll();

    // What the program waits for now.
    InputWait inputWait() const;

    // Between service points (a keyframe's place): every count and flag above.
    void saveState(StateWriter& out) const;
    void restoreState(StateReader& in);
    // Marks a line read of the console, and what the line answers, for as long as it lasts.
    class LineReadScope {
      public:
        LineReadScope(Scheduler& scheduler, LineKind kind);
        ~LineReadScope();
        LineReadScope(const LineReadScope&) = delete;
        LineReadScope& operator=(const LineReadScope&) = delete;

      private:
        Scheduler& scheduler_;
    };

  private:
    // The service point's steps, kept out of the function that sets its flag back: a call
    // made where a destructor waits for an exception needs a landing pad, which in the page
    // sends the call out through the script and back, so there the steps are one such call
    // rather than one for each device and frontend.
    [[gnu::noinline]] void serviceSteps();
    void deliverInterrupts();
    void holdWhileHostPaused();
    // waitUntil's loop; with stopOnInput, it also ends at the service point where input
    // came.
    void wait(TimeNs deadline, bool stopOnInput);

    Machine& machine_;
    std::vector<TimedDevice*> timedDevices_;
    InterruptController* pic_ = nullptr;
    uint64_t servicePoints_ = 0;
    InputStamp stamp_{-1, 0};
    uint64_t inputs_ = 0;
    bool inService_ = false;
    bool inInterrupt_ = false;
    bool inHostPause_ = false;
    bool idling_ = false;
    TimeNs idleWithoutInputNs_ = 0;
    TimeNs lastFrameNs_ = 0;
    // The polls: the service point of the last one, and the empty key polls in a row.
    uint64_t lastKeyPollService_ = 0;
    uint64_t lastRetracePollService_ = 0;
    int emptyKeyPolls_ = 0;
    // What the program waits for: a key (from the polls), a line (from its reader), and
    // what the frontends were last told.
    bool waitingForKey_ = false;
    InputWait lineWait_ = InputWait::none;
    InputWait reportedWait_ = InputWait::none;
};

}  // namespace pc
