#include "platform/pc/scheduler.h"

#include <algorithm>

#include "platform/pc/machine.h"

namespace pc {

namespace {

// With nothing scheduled, an idle's time still passes, in steps of this.
constexpr TimeNs idleStepNs = 10 * nsPerMs;
constexpr int keyPollsBeforeIdle = 16;
constexpr int maxInterruptsPerServicePoint = 16;

// Restores a flag when a scope ends, however it ends (a handler may end the program).
struct FlagRestore {
    bool& flag;
    bool was;
    ~FlagRestore() { flag = was; }
};

}  // namespace

void Scheduler::removeTimedDevice(TimedDevice* device) {
    std::erase(timedDevices_, device);
}

void Scheduler::service() {
    const FlagRestore serviceEnds{inService_, inService_};
    inService_ = true;
    serviceSteps();
}

void Scheduler::serviceSteps() {
    ++servicePoints_;
    const TimeNs t = machine_.now();
    stamp_ = {t, stamp_.timeNs == t ? stamp_.ordinal + 1 : 0};
    // A moment reached here; a rewind shows the past from here.
    machine_.moments().atServicePoint();
    // A key wait lasts while key polls follow one another (or the machine idles in one).
    if (!idling_ && servicePoints_ != lastKeyPollService_ + 1) {
        waitingForKey_ = false;
    }
    // The exit that an end request starts is not held: the run ends at once.
    if (machine_.runMode() == RunMode::paused && !inHostPause_ &&
        !machine_.programEnd().endingOnRequest() && !machine_.moments().seeking()) {
        holdWhileHostPaused();
    }
    for (TimedDevice* device : timedDevices_) {
        device->advanceTo(t);
    }
    machine_.latchDisplay(t);
    for (Frontend* frontend : machine_.frontends()) {
        frontend->service(machine_);
    }
    if (const InputWait wait = inputWait(); wait != reportedWait_) {
        reportedWait_ = wait;
        for (Frontend* frontend : machine_.frontends()) {
            frontend->inputWaitChanged(machine_);
        }
    }
    // A seek asked here leaves the program's stack from here (moments.h).
    machine_.moments().afterFrontends();
    // File and heap services run no service point inside, so delivery never interrupts
    // them; a handler runs with interrupts off.
    if (inInterrupt_) {
        return;
    }
    deliverInterrupts();
    machine_.bios().holdWhilePaused();
    machine_.programEnd().atServicePoint();
}

void Scheduler::saveState(StateWriter& out) const {
    out.put(servicePoints_);
    out.put(stamp_);
    out.put(inputs_);
    out.put(inService_);
    out.put(inInterrupt_);
    out.put(inHostPause_);
    out.put(idling_);
    out.put(idleWithoutInputNs_);
    out.put(lastFrameNs_);
    out.put(lastKeyPollService_);
    out.put(lastRetracePollService_);
    out.put(emptyKeyPolls_);
    out.put(waitingForKey_);
    out.put(lineWait_);
    out.put(reportedWait_);
}

void Scheduler::restoreState(StateReader& in) {
    in.get(servicePoints_);
    in.get(stamp_);
    in.get(inputs_);
    in.get(inService_);
    in.get(inInterrupt_);
    in.get(inHostPause_);
    in.get(idling_);
    in.get(idleWithoutInputNs_);
    in.get(lastFrameNs_);
    in.get(lastKeyPollService_);
    in.get(lastRetracePollService_);
    in.get(emptyKeyPolls_);
    in.get(waitingForKey_);
    in.get(lineWait_);
    in.get(reportedWait_);
}

void Scheduler::noteInput() {
    ++inputs_;
    idleWithoutInputNs_ = 0;
}

void Scheduler::holdWhileHostPaused() {
    const FlagRestore holdEnds{inHostPause_, false};
    inHostPause_ = true;
    // Only the frontends run, so the window can end the pause (or the run).
    while (machine_.runMode() == RunMode::paused && !machine_.breakRequested() &&
           !machine_.moments().seeking()) {
        for (Frontend* frontend : machine_.frontends()) {
            frontend->service(machine_);
        }
        if (Pacer* pacer = machine_.pacer()) {
            pacer->whilePaused(machine_);
        }
    }
}

void Scheduler::deliverInterrupts() {
    if (pic_ == nullptr) {
        return;
    }
    uint8_t vectorNumber = 0;
    for (int delivered = 0;
         delivered < maxInterruptsPerServicePoint && pic_->takePendingVector(vectorNumber);
         ++delivered) {
        const FlagRestore interruptsBackOn{inInterrupt_, false};
        inInterrupt_ = true;
        machine_.bios().runInterrupt(vectorNumber);
    }
}

TimeNs Scheduler::nextEventTime() const {
    // What is due now has had its turn at this service point (or waits for a later point
    // at this time): the next step goes to what comes after.
    const TimeNs t = machine_.now();
    TimeNs next = never;
    auto consider = [&](TimeNs event) {
        if (event > t) {
            next = std::min(next, event);
        }
    };
    for (const TimedDevice* device : timedDevices_) {
        consider(device->nextEventTime());
    }
    for (const Frontend* frontend : machine_.frontends()) {
        consider(frontend->nextEventTime(machine_));
    }
    return next;
}

void Scheduler::waitUntil(TimeNs deadline) {
    wait(deadline, false);
}

void Scheduler::wait(TimeNs deadline, bool stopOnInput) {
    Clock& clock = machine_.clock();
    const uint64_t inputsBefore = inputs_;
    for (;;) {
        service();
        const TimeNs t = clock.now();
        Pacer* pacer = machine_.pacer();
        if (t >= deadline || (stopOnInput && (inputs_ != inputsBefore ||
                                              (pacer != nullptr && pacer->inputWaiting())))) {
            return;
        }
        TimeNs next = std::min(deadline, nextEventTime());
        if (pacer != nullptr) {
            next = std::clamp(pacer->pace(machine_, t, next, idling_), t + 1, next);
        }
        clock.advanceTo(next);
    }
}

void Scheduler::idleUntilEvent(TimeNs limit) {
    const FlagRestore idleEnds{idling_, idling_};
    idling_ = true;
    const TimeNs t = machine_.now();
    TimeNs next = std::min(limit, nextEventTime());
    if (next == never) {
        next = t + idleStepNs;
        if (!machine_.takesKeys()) {
            idleWithoutInputNs_ += idleStepNs;
            if (idleWithoutInputNs_ >= machine_.config().idleWithoutInputLimitNs &&
                !machine_.breakRequested()) {
                machine_.requestEnd(
                    "the program waits for input that nothing will give; ending it");
            }
        }
    } else {
        idleWithoutInputNs_ = 0;
    }
    wait(std::max(next, t), true);
}

void Scheduler::paceFrame(double framesPerSecond) {
    if (framesPerSecond <= 0) {
        return;
    }
    const auto periodNs = static_cast<TimeNs>(static_cast<double>(nsPerSecond) / framesPerSecond);
    const TimeNs t = machine_.now();
    // A machine whose frames cost more than their slots does not race to catch up.
    TimeNs deadline = lastFrameNs_ + periodNs;
    if (deadline < t - periodNs) {
        deadline = t;
    }
    deadline = std::max(deadline, t);
    waitUntil(deadline);
    lastFrameNs_ = std::max(deadline, lastFrameNs_);
}

void Scheduler::restartFramePacing() {
    lastFrameNs_ = machine_.now();
}

void Scheduler::waitForKey() {
    waitingForKey_ = true;
    idleUntilEvent();
}

void Scheduler::noteKeyPoll(bool found) {
    const bool consecutive = servicePoints_ == lastKeyPollService_ + 1;
    lastKeyPollService_ = servicePoints_;
    if (found || !consecutive) {
        emptyKeyPolls_ = 0;
        waitingForKey_ = false;
        return;
    }
    if (++emptyKeyPolls_ >= keyPollsBeforeIdle) {
        waitingForKey_ = true;
        idleUntilEvent();
        lastKeyPollService_ = servicePoints_;
    }
}

void Scheduler::noteRetracePoll() {
    const bool consecutive = servicePoints_ == lastRetracePollService_ + 1;
    lastRetracePollService_ = servicePoints_;
    const Vga& vga = machine_.vga();
    const TimeNs t = machine_.now();
    if (consecutive && !vga.inRetrace(t)) {
        // A poll loop on 3DAh: the next read that can differ is at the retrace.
        waitUntil(vga.nextRetraceStart(t));
        lastRetracePollService_ = servicePoints_;
    }
}

InputWait Scheduler::inputWait() const {
    if (lineWait_ != InputWait::none) {
        return lineWait_;
    }
    return waitingForKey_ ? InputWait::key : InputWait::none;
}

Scheduler::LineReadScope::LineReadScope(Scheduler& scheduler, LineKind kind)
    : scheduler_(scheduler) {
    switch (kind) {
        case LineKind::text:
            scheduler.lineWait_ = InputWait::line;
            break;
        case LineKind::yesNo:
            scheduler.lineWait_ = InputWait::yesNo;
            break;
        case LineKind::hold:
            scheduler.lineWait_ = InputWait::hold;
            break;
    }
}

Scheduler::LineReadScope::~LineReadScope() {
    scheduler_.lineWait_ = InputWait::none;
}

}  // namespace pc
