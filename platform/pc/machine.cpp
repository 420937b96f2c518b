#include "platform/pc/machine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace pc {

namespace {

Machine* current = nullptr;
std::atomic<uint64_t> machinesBuilt{0};

// Real clock: sleep in short slices so that window events and audio keep flowing.
constexpr TimeNs realSleepSliceNs = 2 * nsPerMs;
// Virtual clock with nothing scheduled: time still passes, in steps of this.
constexpr TimeNs virtualIdleStepNs = 10 * nsPerMs;
constexpr int keyPollsBeforeIdle = 16;
// The emulator's pause looks at the window this often.
constexpr auto hostPauseSlice = std::chrono::milliseconds(5);
constexpr int maxInterruptsPerServicePoint = 16;

// Where interrupt procedures live in the code segment: 16 bytes each.
constexpr uint16_t procedureBaseOffset = 0x0100;
constexpr uint16_t procedureStride = 0x10;

constexpr uint8_t irq2Vector = 0x0A;
constexpr uint8_t irq9Vector = 0x71;

}  // namespace

Machine::Machine(MachineConfig config)
    : number_(++machinesBuilt),
      config_(config),
      clock_(config.clock),
      heap_(heapStartPhysical, heapEndPhysical),
      vga_(clock_, memory_),
      textScreen_(memory_, vga_) {
    ports_.claim(Vga::dacReadIndexPort, 3, &vga_);
    ports_.claim(Vga::inputStatusPort, 1, &vga_);
    // Every vector starts at the BIOS's default handler (an EOI and an interrupt return).
    for (std::size_t n = 0; n < vectors_.size(); ++n) {
        vectors_[n] = {biosSegment, static_cast<uint16_t>(0xFF00 + n)};
    }
    // The machine starts in text mode, as after the BIOS's start-up.
    vga_.setMode(0x03);
    textScreen_.modeSet(0x03);
}

Machine::~Machine() {
    if (current == this) {
        current = nullptr;
    }
}

void Machine::removeTimedDevice(TimedDevice* device) {
    timedDevices_.erase(std::remove(timedDevices_.begin(), timedDevices_.end(), device),
                        timedDevices_.end());
}

void Machine::service() {
    ++servicePoints_;
    // A key wait lasts while key polls follow one another (or the machine idles in one).
    if (!idling_ && servicePoints_ != lastKeyPollService_ + 1) {
        waitingForKey_ = false;
    }
    if (runMode_ == RunMode::paused && !inHostPause_) {
        holdWhilePaused();
    }
    const TimeNs t = clock_.now();
    for (TimedDevice* device : timedDevices_) {
        device->advanceTo(t);
    }
    display_.atServicePoint(t);
    noteDisplayedFrames();
    for (Frontend* frontend : frontends_) {
        frontend->service(*this);
    }
    if (const InputWait wait = inputWait(); wait != reportedWait_) {
        reportedWait_ = wait;
        for (Frontend* frontend : frontends_) {
            frontend->inputWaitChanged(*this);
        }
    }
    // File and heap services run no service point inside, so delivery never interrupts
    // them; a handler runs with interrupts off.
    if (inInterrupt_) {
        return;
    }
    deliverInterrupts();
    if (biosPaused_ && !inBiosPause_) {
        holdForPauseKey();
    }
    if (breakRequested_ && !inBreakHandler_ && !terminating_) {
        breakRequested_ = false;
        inBreakHandler_ = true;
        if (breakHandler_ != nullptr) {
            breakHandler_();
        }
        terminate(0);
    }
}

void Machine::noteDisplayedFrames() {
    // A frame's copy is a service point of its own: a picture taken here holds every frame
    // copied so far.
    if (display_.retraceStartNs() != displayedRetraceNs_) {
        displayedRetraceNs_ = display_.retraceStartNs();
        displayedFrames_ = stats_.frames;
    }
}

void Machine::holdWhilePaused() {
    inHostPause_ = true;
    // Only the frontends run, so the window can end the pause (or the run).
    while (runMode_ == RunMode::paused && !breakRequested_) {
        for (Frontend* frontend : frontends_) {
            frontend->service(*this);
        }
        std::this_thread::sleep_for(hostPauseSlice);
    }
    inHostPause_ = false;
}

void Machine::holdForPauseKey() {
    inBiosPause_ = true;
    struct HoldEnds {
        bool& flag;
        ~HoldEnds() { flag = false; }
    } holdEnds{inBiosPause_};
    waitingForKey_ = true;
    // The BIOS loops inside the keyboard interrupt with interrupts on: devices, their
    // interrupts and the frontends go on; the program does not.
    while (biosPaused_) {
        idleUntilEvent();
        waitingForKey_ = true;
    }
}

void Machine::typeKey(KeyStroke key) {
    if (biosPaused_) {
        biosPaused_ = false;
        return;
    }
    if (key.pause) {
        biosPaused_ = true;
        return;
    }
    keyboard_.push(key.keyWord);
}

void Machine::addHostNote(std::string note) {
    hostNotes_.push_back(std::move(note));
    for (Frontend* frontend : frontends_) {
        frontend->hostNote(*this, hostNotes_.back());
    }
}

void Machine::setRunMode(RunMode mode) {
    if (mode == runMode_) {
        return;
    }
    runMode_ = mode;
    if (mode == RunMode::paused) {
        clock_.stop();
    } else {
        clock_.resume();
    }
    clock_.setFast(mode == RunMode::fastForward);
    for (Frontend* frontend : frontends_) {
        frontend->runChanged(*this);
    }
}

void Machine::setFramesPerSecond(double framesPerSecond) {
    config_.framesPerSecond = framesPerSecond;
    // The next frame is paced from now at the new speed.
    lastFrameNs_ = clock_.now();
    for (Frontend* frontend : frontends_) {
        frontend->runChanged(*this);
    }
}

InputWait Machine::inputWait() const {
    if (lineWait_ != InputWait::none) {
        return lineWait_;
    }
    return waitingForKey_ ? InputWait::key : InputWait::none;
}

Machine::LineReadScope::LineReadScope(Machine& machine, LineKind kind) : machine_(machine) {
    switch (kind) {
        case LineKind::text:
            machine.lineWait_ = InputWait::line;
            break;
        case LineKind::yesNo:
            machine.lineWait_ = InputWait::yesNo;
            break;
        case LineKind::hold:
            machine.lineWait_ = InputWait::hold;
            break;
    }
}

Machine::LineReadScope::~LineReadScope() {
    machine_.lineWait_ = InputWait::none;
}

void Machine::deliverInterrupts() {
    if (pic_ == nullptr) {
        return;
    }
    uint8_t vectorNumber = 0;
    for (int delivered = 0;
         delivered < maxInterruptsPerServicePoint && pic_->takePendingVector(vectorNumber);
         ++delivered) {
        inInterrupt_ = true;
        struct InterruptsBackOn {
            bool& flag;
            ~InterruptsBackOn() { flag = false; }
        } backOn{inInterrupt_};
        runInterrupt(vectorNumber);
    }
}

void Machine::runInterrupt(uint8_t vectorNumber) {
    const FarPtr handler = vectors_[vectorNumber];
    const int index = (handler.offset - procedureBaseOffset) / procedureStride;
    if (handler.segment == programCodeSegment && handler.offset >= procedureBaseOffset &&
        index < static_cast<int>(procedures_.size())) {
        procedures_[static_cast<std::size_t>(index)]();
        return;
    }
    if (vectorNumber == irq9Vector) {
        // The AT BIOS's IRQ 9 handler: a card jumpered to IRQ 2 asserts the line that the
        // AT wires to IRQ 9, so the BIOS ends the interrupt at the slave and hands it on
        // to IRQ 2's vector, whose handler ends it at the master.
        ports_.out(0xA0, 0x20);
        runInterrupt(irq2Vector);
        return;
    }
    // The BIOS's default handler: end the interrupt at the controllers.
    if (vectorNumber >= 0x70 && vectorNumber <= 0x77) {
        ports_.out(0xA0, 0x20);
    }
    ports_.out(0x20, 0x20);
}

TimeNs Machine::nextEventTime() const {
    TimeNs next = never;
    for (const TimedDevice* device : timedDevices_) {
        next = std::min(next, device->nextEventTime());
    }
    for (const Frontend* frontend : frontends_) {
        next = std::min(next, frontend->nextEventTime(*this));
    }
    return next;
}

void Machine::waitUntil(TimeNs deadline) {
    for (;;) {
        service();
        const TimeNs t = clock_.now();
        if (t >= deadline) {
            return;
        }
        const TimeNs next = std::max(t, std::min(deadline, nextEventTime()));
        clock_.passUntil(next, realSleepSliceNs);
    }
}

void Machine::idleUntilEvent(TimeNs limit) {
    const bool wasIdling = idling_;
    idling_ = true;
    struct IdleEnds {
        bool& flag;
        bool was;
        ~IdleEnds() { flag = was; }
    } idleEnds{idling_, wasIdling};
    const TimeNs t = clock_.now();
    TimeNs next = std::min(limit, nextEventTime());
    if (clock_.isVirtual()) {
        if (next == never) {
            next = t + virtualIdleStepNs;
            idleWithoutInputNs_ += virtualIdleStepNs;
            if (idleWithoutInputNs_ >= config_.idleWithoutInputLimitNs && !breakRequested_) {
                std::fputs(
                    "taedquen: the program waits for input that nothing will give; "
                    "ending it\n",
                    stderr);
                requestBreak();
            }
        } else {
            idleWithoutInputNs_ = 0;
        }
    } else {
        next = std::min(next, t + realSleepSliceNs);
        if (clock_.fast()) {
            // Fast-forward does not run ahead while the program waits for the user.
            clock_.idleUntil(next, realSleepSliceNs);
            service();
            return;
        }
    }
    waitUntil(std::max(next, t));
}

void Machine::waitForKey() {
    waitingForKey_ = true;
    idleUntilEvent();
}

void Machine::noteKeyPoll(bool found) {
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

void Machine::noteRetracePoll() {
    const bool consecutive = servicePoints_ == lastRetracePollService_ + 1;
    lastRetracePollService_ = servicePoints_;
    const TimeNs t = clock_.now();
    if (consecutive && !vga_.inRetrace(t)) {
        // A poll loop on 3DAh: the next read that can differ is at the retrace.
        waitUntil(vga_.nextRetraceStart(t));
        lastRetracePollService_ = servicePoints_;
    }
}

FarPtr Machine::codeAddress(InterruptProcedure procedure) {
    auto found = std::find(procedures_.begin(), procedures_.end(), procedure);
    if (found == procedures_.end()) {
        procedures_.push_back(procedure);
        found = procedures_.end() - 1;
    }
    const auto index = static_cast<uint16_t>(found - procedures_.begin());
    return {programCodeSegment,
            static_cast<uint16_t>(procedureBaseOffset + index * procedureStride)};
}

void Machine::copyFrameToVideo(const uint8_t* source, uint16_t count) {
    std::memcpy(memory_.at(videoMemoryPhysical), source, std::min<std::size_t>(count, 0x10000));
    vga_.noteChange();
    ++stats_.frames;
    for (Frontend* frontend : frontends_) {
        frontend->frameCopied(*this, stats_.frames);
    }
    if (config_.framesPerSecond <= 0) {
        return;
    }
    const auto periodNs =
        static_cast<TimeNs>(static_cast<double>(nsPerSecond) / config_.framesPerSecond);
    const TimeNs t = clock_.now();
    // A machine that fell behind (a slow host) does not race to catch up.
    TimeNs deadline = lastFrameNs_ + periodNs;
    if (deadline < t - periodNs) {
        deadline = t;
    }
    if (clock_.isVirtual()) {
        deadline = std::max(deadline, t);
    }
    waitUntil(deadline);
    lastFrameNs_ = std::max(deadline, lastFrameNs_);
}

void Machine::latchEndScreen() {
    const TimeNs retrace = vga_.nextRetraceStart(clock_.now() + 1);
    clock_.passUntil(retrace, vga_.retracePeriodNs());
    display_.atServicePoint(clock_.now());
    noteDisplayedFrames();
}

void Machine::noteModeSet() {
    for (Frontend* frontend : frontends_) {
        frontend->modeSet(*this);
    }
}

void Machine::consoleWrite(std::string_view text) {
    textScreen_.write(text);
    consoleMirror(text);
}

void Machine::consoleMirror(std::string_view text) {
    if (console_ != nullptr) {
        console_->write(text);
    } else if (!text.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
}

bool Machine::takesKeys() const {
    return std::any_of(frontends_.begin(), frontends_.end(),
                       [](const Frontend* f) { return f->takesKeys(); });
}

void Machine::runExitProcedures() {
    while (!exitProcedures_.empty()) {
        auto procedure = exitProcedures_.back();
        exitProcedures_.pop_back();
        procedure();
    }
}

void Machine::terminate(int status) {
    if (!terminating_) {
        terminating_ = true;
        runExitProcedures();
        for (Frontend* frontend : frontends_) {
            frontend->atExit(*this, status);
        }
    }
    throw ProgramTermination{status};
}

void Machine::runtimeError(uint16_t errorNumber, uint16_t segment, uint16_t offset) {
    if (!terminating_) {
        terminating_ = true;
        runExitProcedures();
        char report[64];
        std::snprintf(report, sizeof report, "Runtime error %u at %04X:%04X.\n", errorNumber,
                      segment, offset);
        consoleWrite(report);
        for (Frontend* frontend : frontends_) {
            frontend->atExit(*this, errorNumber);
        }
    }
    throw ProgramTermination{errorNumber & 0xFF};
}

Machine& currentMachine() {
    if (current == nullptr) {
        std::fputs("taedquen: no machine is running\n", stderr);
        std::abort();
    }
    return *current;
}

MachineScope::MachineScope(Machine& machine) : previous_(current) {
    current = &machine;
}

MachineScope::~MachineScope() {
    current = previous_;
}

}  // namespace pc
