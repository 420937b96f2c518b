#include "platform/pc/machine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pc {

namespace {

Machine* current = nullptr;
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
}

Machine::~Machine() {
    if (current == this) {
        current = nullptr;
    }
}

bool Machine::takesKeys() const {
    return std::any_of(frontends_.begin(), frontends_.end(),
                       [](const Frontend* f) { return f->takesKeys(); });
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
    }
}

std::optional<uint64_t> Machine::nextKeyPollFrame() const {
    if (vga_.videoMode() != VideoMode::frame320x200) {
        return std::nullopt;
    }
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
    scheduler_.noteInput();
    bios_.typeKey(key, scheduler_.stamp());
}

void Machine::setRunMode(RunMode mode) {
    if (mode == runMode_) {
        return;
    }
    runMode_ = mode;
    tellRunChanged();
}

void Machine::setFramesPerSecond(double framesPerSecond) {
    config_.framesPerSecond = framesPerSecond;
    scheduler_.restartFramePacing();
    tellRunChanged();
}

void Machine::tellRunChanged() {
    for (Frontend* frontend : frontends_) {
        frontend->runChanged(*this);
    }
}

void Machine::requestBreak() {
    if (!programEnd_.breakRequested()) {
        breakStamp_ =
            scheduler_.inServicePoint() ? std::optional(scheduler_.stamp()) : std::nullopt;
    }
    programEnd_.requestBreak();
}

void Machine::requestEnd(std::string_view why) {
    for (Frontend* frontend : frontends_) {
        frontend->endRequested(*this, why);
    }
    requestBreak();
}

void Machine::addHostNote(std::string note) {
    hostNotes_.push_back(std::move(note));
    for (Frontend* frontend : frontends_) {
        frontend->hostNote(*this, hostNotes_.back());
    }
}

void Machine::consoleWrite(std::string_view text) {
    textScreen_.write(text);
    consoleMirror(text);
}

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
    if (source != lastFrameSource_ || count != lastFrameCount_ ||
        vga_.modeSets() != lastFrameModeSets_) {
        moveFrame(source, count);
    } else {
        uint8_t* const video = memory_.at(videoMemoryPhysical);
        for (int n = 0; n < changedCount; ++n) {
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
    ++stats_.frames;
    for (Frontend* frontend : frontends_) {
        frontend->frameCopied(*this, stats_.frames);
    }
    scheduler_.paceFrame(config_.framesPerSecond);
}

void Machine::noteModeSet() {
    for (Frontend* frontend : frontends_) {
        frontend->modeSet(*this);
    }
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
