#include "platform/pc/scheduler.h"

#include <algorithm>

#include "platform/pc/machine.h"

namespace pc {

namespace {

// Real clock: sleep in short slices so that window events and audio keep flowing.
constexpr TimeNs realSleepSliceNs = 2 * nsPerMs;
// Virtual clock with nothing scheduled: time still passes, in steps of this.
constexpr TimeNs virtualIdleStepNs = 10 * nsPerMs;
constexpr int keyPollsBeforeIdle = 16;
// The host's pause looks at the frontends this often.
constexpr TimeNs hostPauseSliceNs = 5 * nsPerMs;
constexpr int maxInterruptsPerServicePoint = 16;
// How late a real clock's picture may be taken while the program draws without a wait.
constexpr TimeNs maxPictureDelayRetraces = 4;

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
    ++servicePoints_;
    // A key wait lasts while key polls follow one another (or the machine idles in one).
    if (!idling_ && servicePoints_ != lastKeyPollService_ + 1) {
        waitingForKey_ = false;
    }
    if (machine_.runMode() == RunMode::paused && !inHostPause_) {
        holdWhileHostPaused();
    }
    // The devices and the frontends see the machine at one moment, read once.
    Clock& clock = machine_.clock();
    clock.holdReading();
    const TimeNs t = clock.now();
    for (TimedDevice* device : timedDevices_) {
        device->advanceTo(t);
    }
    if (pictureMayBeTaken(t)) {
        machine_.latchDisplay(t);
    }
    for (Frontend* frontend : machine_.frontends()) {
        frontend->service(machine_);
    }
    if (const InputWait wait = inputWait(); wait != reportedWait_) {
        reportedWait_ = wait;
        for (Frontend* frontend : machine_.frontends()) {
            frontend->inputWaitChanged(machine_);
        }
    }
    clock.releaseReading();
    // File and heap services run no service point inside, so delivery never interrupts
    // them; a handler runs with interrupts off.
    if (inInterrupt_) {
        return;
    }
    deliverInterrupts();
    machine_.bios().holdWhilePaused();
    machine_.programEnd().atServicePoint();
}

bool Scheduler::pictureMayBeTaken(TimeNs t) {
    const Vga& vga = machine_.vga();
    if (machine_.clock().isVirtual() || waiting_) {
        drawnAtWholePicture_ = vga.drawnChanges();
        return true;
    }
    if (vga.drawnChanges() == drawnAtWholePicture_) {
        return true;
    }
    return t - machine_.display().retraceStartNs() >
           maxPictureDelayRetraces * vga.retracePeriodNs();
}

void Scheduler::noteWholePicture() {
    drawnAtWholePicture_ = machine_.vga().drawnChanges();
}

void Scheduler::holdWhileHostPaused() {
    const FlagRestore holdEnds{inHostPause_, false};
    inHostPause_ = true;
    // Only the frontends run, so the window can end the pause (or the run).
    while (machine_.runMode() == RunMode::paused && !machine_.breakRequested()) {
        for (Frontend* frontend : machine_.frontends()) {
            frontend->service(machine_);
        }
        machine_.clock().sleepHost(hostPauseSliceNs);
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
    TimeNs next = never;
    for (const TimedDevice* device : timedDevices_) {
        next = std::min(next, device->nextEventTime());
    }
    for (const Frontend* frontend : machine_.frontends()) {
        next = std::min(next, frontend->nextEventTime(machine_));
    }
    return next;
}

void Scheduler::waitUntil(TimeNs deadline) {
    const FlagRestore waitEnds{waiting_, waiting_};
    waiting_ = true;
    Clock& clock = machine_.clock();
    for (;;) {
        service();
        const TimeNs t = clock.now();
        if (t >= deadline) {
            return;
        }
        const TimeNs next = std::max(t, std::min(deadline, nextEventTime()));
        clock.passUntil(next, realSleepSliceNs);
    }
}

void Scheduler::idleUntilEvent(TimeNs limit) {
    const FlagRestore idleEnds{idling_, idling_};
    idling_ = true;
    Clock& clock = machine_.clock();
    const TimeNs t = clock.now();
    TimeNs next = std::min(limit, nextEventTime());
    if (clock.isVirtual()) {
        if (next == never) {
            next = t + virtualIdleStepNs;
            idleWithoutInputNs_ += virtualIdleStepNs;
            if (idleWithoutInputNs_ >= machine_.config().idleWithoutInputLimitNs &&
                !machine_.breakRequested()) {
                machine_.requestEnd(
                    "the program waits for input that nothing will give; ending it");
            }
        } else {
            idleWithoutInputNs_ = 0;
        }
    } else {
        next = std::min(next, t + realSleepSliceNs);
        if (clock.fast()) {
            // Fast-forward does not run ahead while the program waits for the user.
            clock.idleUntil(next, realSleepSliceNs);
            const FlagRestore waitEnds{waiting_, waiting_};
            waiting_ = true;
            service();
            return;
        }
    }
    waitUntil(std::max(next, t));
}

void Scheduler::paceFrame(double framesPerSecond) {
    if (framesPerSecond <= 0) {
        return;
    }
    const auto periodNs = static_cast<TimeNs>(static_cast<double>(nsPerSecond) / framesPerSecond);
    const Clock& clock = machine_.clock();
    const TimeNs t = clock.now();
    // A machine that fell behind (a slow host) does not race to catch up.
    TimeNs deadline = lastFrameNs_ + periodNs;
    if (deadline < t - periodNs) {
        deadline = t;
    }
    if (clock.isVirtual()) {
        deadline = std::max(deadline, t);
    }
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
