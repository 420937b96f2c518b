// The machine's scheduler: when the devices, the frontends and the interrupts get their
// turn while the program runs on the host's CPU, and how machine time passes.
//
//   service point   every BIOS and DOS service starts with one (platform/services.cpp):
//                   the host's pause holds here (only the frontends run, the clock stands);
//                   the devices come up to now; the display latches its picture
//                   (retrace_latch.h); the frontends run, and are told when what the
//                   program waits for changed; then, outside a handler, the pending
//                   interrupts run (at most 16), the BIOS's Pause hold (bios.h) and a
//                   pending break request (program_end.h)
//   waits           waitUntil(t): service points until machine time reaches t, the clock
//                   sleeping (real) or jumping (virtual) to the next event between them
//   the picture     under a real clock the program runs at the host's pace, so a retrace
//                   can pass while a slow or stalled host is halfway through a drawing the
//                   PC would have finished before it: while the program has drawn since
//                   its last wait or frame copy, the display's picture is taken at its next
//                   one instead, at most four retraces late (a virtual clock charges the
//                   program's time and takes it at every service point)
//   idling          idleUntilEvent: the program polls for what only time or input brings;
//                   time passes to the next event (a real clock: at most 2 ms at once; a
//                   fast-forward clock does not run ahead while the program waits)
//   frame pacing    a frame copied to video memory is paced to the machine's frame rate,
//                   from the last frame on; a machine that fell behind does not race
//   key polls       16 int 16h 01h calls in a row that find nothing, with no other service
//                   between them, make a key wait: the machine idles to the next event
//                   instead of spinning; the wait lasts until other work comes
//   retrace polls   two 3DAh reads in a row outside a retrace make a retrace wait: time
//                   passes to the retrace's start
//   no input        under a virtual clock, waits with no event to come (no device, no
//                   frontend) end the program after MachineConfig::idleWithoutInputLimitNs:
//                   a break request, its reason told to the frontends (Frontend::endRequested)
//   input waits     what the program waits for (frontend.h InputWait): a key wait from the
//                   polls above, a line read and what it answers from its reader
//
// Not here: what the services do (bios.h, dos_files.h, program_end.h), the devices' own
// timing (each device's advanceTo), host time and sleeping (clock.h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/frontend.h"
#include "platform/pc/machine_time.h"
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
    // Blocks (servicing) until machine time reaches deadline.
    void waitUntil(TimeNs deadline);
    // Sleeps (real clock) or jumps (virtual clock) to the next event, at most to limit.
    void idleUntilEvent(TimeNs limit = never);
    // The earliest event a device or a frontend has scheduled, or never.
    TimeNs nextEventTime() const;

    // After a frame's copy: waits for the frame's slot at framesPerSecond (0: none).
    void paceFrame(double framesPerSecond);
    // The next frame is paced from now (the speed changed).
    void restartFramePacing();
    // The program's picture is whole here (a frame was copied to video memory whole).
    void noteWholePicture();

    // int 16h 01h found a key or not.
    void noteKeyPoll(bool found);
    // A blocking key read found the buffer empty: idles until something may bring a key.
    void waitForKey();
    // A read of the input status port.
    void noteRetracePoll();

    // What the program waits for now.
    InputWait inputWait() const;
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
    void deliverInterrupts();
    void holdWhileHostPaused();
    // Whether the display may take its picture at this service point (see "the picture").
    bool pictureMayBeTaken(TimeNs t);

    Machine& machine_;
    std::vector<TimedDevice*> timedDevices_;
    InterruptController* pic_ = nullptr;
    uint64_t servicePoints_ = 0;
    bool inInterrupt_ = false;
    bool inHostPause_ = false;
    bool idling_ = false;
    bool waiting_ = false;              // in waitUntil
    uint64_t drawnAtWholePicture_ = 0;  // the VGA's drawn changes at the last wait or copy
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
