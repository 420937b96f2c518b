/*
 * Joins the machine's parts to the frontends, console and pacer around it. Keys and speed changes
 * go from here to the parts, and the active frontends are told of frame copies, mode sets, run
 * changes and host notes. Running unseen narrows the active frontends to those that run unseen and
 * sets the console and pacer aside until it is over. saveParts and restoreParts carry the state
 * that keyframes keep apart from memory. The machine in use is a file-wide pointer, set by
 * MachineScope and read by currentMachine.
 */
#include "platform/pc/machine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace pc {

namespace {

Machine* current = nullptr;
// Only counts up, so a number from the constructor or renumber is not given out twice.
std::atomic<uint64_t> machinesBuilt{0};

}  // namespace

Machine::Machine(MachineConfig config)
    : number_(++machinesBuilt),
      config_(config),
      heap_(heapStartPhysical, heapEndPhysical),
      vga_(clock_, memory_),
      textScreen_(memory_, vga_) {
    vga_.claimPorts(ports_);
    // The machine starts in text mode, as after the BIOS's start-up.
    vga_.setMode(static_cast<uint8_t>(VideoMode::text));
    textScreen_.modeSet(vga_.mode());
    // The run's record types its inputs again first, before any live one at a point.
    addFrontend(&moments_);
}

void Machine::addFrontend(Frontend* frontend) {
    // Listed here even while unseen, so that setUnseen(false) brings it in.
    frontends_.push_back(frontend);
    if (!unseen_ || frontend->runsUnseen()) {
        active_.push_back(frontend);
    }
}

// While unseen, the console given is set aside and takes effect when the run is seen again;
// console_ stays null until then. setPacer works the same way.
void Machine::setConsole(Console* console) {
    (unseen_ ? unseenConsole_ : console_) = console;
}

void Machine::setPacer(Pacer* pacer) {
    (unseen_ ? unseenPacer_ : pacer_) = pacer;
}

void Machine::setUnseen(bool unseen) {
    // Needed for more than speed: a second setUnseen(true) would put the already null console_ and
    // pacer_ over the ones set aside and lose them.
    if (unseen == unseen_) {
        return;
    }
    unseen_ = unseen;
    if (unseen) {
        std::erase_if(active_, [](const Frontend* f) { return !f->runsUnseen(); });
        unseenConsole_ = std::exchange(console_, nullptr);
        unseenPacer_ = std::exchange(pacer_, nullptr);
    } else {
        active_ = frontends_;
        console_ = std::exchange(unseenConsole_, nullptr);
        pacer_ = std::exchange(unseenPacer_, nullptr);
    }
    display_.suspend(unseen);
    for (MachinePart* part : parts_) {
        part->setUnseen(unseen);
    }
}

// The order of these writes is the format: restoreParts must read the same fields in the same
// order, and parts_ must hold the same parts in the same order when the state is read. Memory and
// the graphics surface are not written here; Keyframes keeps them by pages.
void Machine::saveParts(StateWriter& out) const {
    clock_.saveState(out);
    heap_.saveState(out);
    vga_.saveState(out);
    display_.saveState(out);
    keyboard_.saveState(out);
    files_.saveState(out);
    textScreen_.saveState(out);
    lineInput_.saveState(out);
    scheduler_.saveState(out);
    bios_.saveState(out);
    programEnd_.saveState(out);
    out.put(stats_);
    out.put(config_.framesPerSecond);
    out.put(breakStamp_);
    out.put(displayedRetraceNs_);
    out.put(lastFrameSource_);
    out.put(lastFrameCount_);
    out.put(lastFrameModeSets_);
    out.put(displayedFrames_);
    for (const MachinePart* part : parts_) {
        part->saveState(out);
    }
}

void Machine::restoreParts(StateReader& in) {
    clock_.restoreState(in);
    heap_.restoreState(in);
    vga_.restoreState(in);
    // Takes the time just restored, so the clock has to come first.
    display_.restoreState(in, clock_.now());
    keyboard_.restoreState(in);
    files_.restoreState(in);
    textScreen_.restoreState(in);
    lineInput_.restoreState(in);
    scheduler_.restoreState(in);
    bios_.restoreState(in);
    programEnd_.restoreState(in);
    in.get(stats_);
    // Written directly and not through setFramesPerSecond, which would note a speed change and
    // tell the frontends.
    in.get(config_.framesPerSecond);
    in.get(breakStamp_);
    in.get(displayedRetraceNs_);
    in.get(lastFrameSource_);
    in.get(lastFrameCount_);
    in.get(lastFrameModeSets_);
    in.get(displayedFrames_);
    for (MachinePart* part : parts_) {
        part->restoreState(in);
    }
}

void Machine::showMomentNow() {
    display_.takeNow(clock_.now());
    // Both markers are set here so that noteDisplayedFrames does not take this picture for a new
    // one and report it.
    displayedRetraceNs_ = display_.retraceStartNs();
    displayedFrames_ = stats_.frames;
}

void Machine::renumber() {
    number_ = ++machinesBuilt;
}

Machine::~Machine() {
    // A machine that dies while current must not leave its address behind; another machine's is
    // left alone.
    if (current == this) {
        current = nullptr;
    }
}

bool Machine::keysMayCome() const {
    // While this holds, the answer from moments_ replaces that of the frontends, and takesKeys
    // notes nothing in the record.
    if (moments_.standsIn()) {
        return moments_.keysMayCome();
    }
    return std::any_of(active_.begin(), active_.end(),
                       [](const Frontend* f) { return f->takesKeys(); });
}

bool Machine::takesKeys() {
    const bool keys = keysMayCome();
    // May be reached many times: noteKeysEnded keeps the first stamp and ignores later ones.
    if (!keys && !moments_.standsIn()) {
        moments_.log().noteKeysEnded(scheduler_.stamp());
    }
    return keys;
}

void Machine::latchDisplay(TimeNs now) {
    display_.atServicePoint(now);
    noteDisplayedFrames();
}

void Machine::noteDisplayedFrames() {
    // A frame's copy is a service point of its own: a picture taken here holds every frame
    // copied so far.
    if (display_.retraceStartNs() != displayedRetraceNs_) {
        displayedRetraceNs_ = display_.retraceStartNs();
        displayedFrames_ = stats_.frames;
        moments_.notePictureTaken();
    }
}

std::optional<uint64_t> Machine::nextKeyPollFrame() const {
    if (vga_.videoMode() != VideoMode::frame320x200) {
        return std::nullopt;
    }
    // The number the next copy will get: after 41 copies, 42.
    return stats_.frames + 1;
}

std::optional<uint64_t> Machine::shownFrame() {
    if (vga_.videoMode() != VideoMode::frame320x200) {
        return std::nullopt;
    }
    return displayedFrames();
}

bool Machine::endedOnMessage() const {
    return !endingOnRequest() && vga_.videoMode() == VideoMode::text && textScreen_.holdsText();
}

void Machine::latchEndScreen() {
    clock_.advanceTo(vga_.nextRetraceStart(clock_.now() + 1));
    latchDisplay(clock_.now());
}

void Machine::typeKey(KeyStroke key) {
    // While a rewind shows the past nothing runs that could take a key.
    if (!moments_.takesInput()) {
        return;
    }
    scheduler_.noteInput();
    moments_.noteTyped(key);
    bios_.typeKey(key, scheduler_.stamp());
}

void Machine::setRunMode(RunMode mode) {
    if (mode == runMode_) {
        return;
    }
    runMode_ = mode;
    tellRunChanged();
}

// Unlike setRunMode, this does not check for an unchanged value: setting the same speed again
// still notes it, restarts the pacing and tells the frontends.
void Machine::setFramesPerSecond(double framesPerSecond) {
    moments_.noteSpeed(framesPerSecond);
    config_.framesPerSecond = framesPerSecond;
    scheduler_.restartFramePacing();
    tellRunChanged();
}

void Machine::tellRunChanged() {
    for (Frontend* frontend : active_) {
        frontend->runChanged(*this);
    }
}

void Machine::requestBreak() {
    // A repeated request keeps the stamp of the first. Outside a service point there is no stamp
    // to give, so it is left empty.
    if (!programEnd_.breakRequested()) {
        breakStamp_ =
            scheduler_.inServicePoint() ? std::optional(scheduler_.stamp()) : std::nullopt;
    }
    programEnd_.requestBreak();
}

void Machine::requestEnd(std::string_view why) {
    for (Frontend* frontend : active_) {
        frontend->endRequested(*this, why);
    }
    requestBreak();
}

void Machine::addHostNote(std::string note) {
    // A run again from its start (a seek) says nothing twice.
    if (unseen_ && std::find(hostNotes_.begin(), hostNotes_.end(), note) != hostNotes_.end()) {
        return;
    }
    // The note is moved into the list, so the frontends below are given the stored one.
    hostNotes_.push_back(std::move(note));
    for (Frontend* frontend : active_) {
        frontend->hostNote(*this, hostNotes_.back());
    }
}

void Machine::consoleWrite(std::string_view text) {
    textScreen_.write(text);
    consoleMirror(text);
}

// Separate from consoleWrite so that LineInput can write to the text screen without sending a
// terminal its own typing.
void Machine::consoleMirror(std::string_view text) {
    if (console_ != nullptr) {
        console_->write(text);
    }
}

void Machine::copyFrameToVideo(const uint8_t* source, uint16_t count) {
    moveFrame(source, count);
    finishFrameCopy();
}

void Machine::copyFrameChangesToVideo(const uint8_t* source, uint16_t count, const ByteRun* changed,
                                      int changedCount) {
    // Copying only the changed runs is right only while video memory still holds the last frame
    // from this source: same pointer, same count, no mode set since. Otherwise the whole frame
    // goes. The runs must cover every byte changed since the last copy, as nothing here compares
    // the rest.
    if (source != lastFrameSource_ || count != lastFrameCount_ ||
        vga_.modeSets() != lastFrameModeSets_) {
        moveFrame(source, count);
    } else {
        uint8_t* const video = memory_.at(videoMemoryPhysical);
        for (int n = 0; n < changedCount; ++n) {
            // Runs are cut to the frame: with count 64000, a run at 63990 of length 20 copies 10
            // bytes, and one at 64100 copies none.
            const std::size_t offset = std::min(changed[n].offset, count);
            const std::size_t length = std::min<std::size_t>(changed[n].length, count - offset);
            std::memcpy(video + offset, source + offset, length);
        }
    }
    finishFrameCopy();
}

void Machine::moveFrame(const uint8_t* source, uint16_t count) {
    // count is at most 65535: the copy stays within the 64 KiB of video memory.
    std::memcpy(memory_.at(videoMemoryPhysical), source, count);
    lastFrameSource_ = source;
    lastFrameCount_ = count;
    lastFrameModeSets_ = vga_.modeSets();
}

void Machine::finishFrameCopy() {
    vga_.noteChange();
    // Counted before the frontends are told, so the first copy is frame 1; pacing comes after they
    // have heard of it.
    ++stats_.frames;
    for (Frontend* frontend : active_) {
        frontend->frameCopied(*this, stats_.frames);
    }
    scheduler_.paceFrame(config_.framesPerSecond);
}

void Machine::noteModeSet() {
    for (Frontend* frontend : active_) {
        frontend->modeSet(*this);
    }
}

Machine& currentMachine() {
    // Stops the process instead of giving null, so callers can use the reference unchecked.
    if (current == nullptr) {
        std::fputs("taedquen: no machine is running\n", stderr);
        std::abort();
    }
    return *current;
}

// Scopes nest: each remembers the machine that was current before it and puts it back, so they
// must end in the reverse order of their start.
MachineScope::MachineScope(Machine& machine) : previous_(current) {
    current = &machine;
}

MachineScope::~MachineScope() {
    current = previous_;
}

}  // namespace pc
