/*
 * Answers the program's BIOS calls through the machine's own parts, and runs interrupts through a
 * vector table kept in the machine's memory. Interrupt procedures are host functions, so
 * codeAddress gives each a made-up address and runInterrupt turns that address back into a call.
 * Keys come in through typeKey and go out through readKey, while waiting is left to the scheduler.
 * The pause that typeKey sets holds the program only once holdWhilePaused is called.
 */
#include "platform/pc/bios.h"

#include <algorithm>

#include "platform/pc/machine.h"
#include "platform/pc/pic8259.h"

namespace pc {

namespace {

constexpr uint32_t vectorTablePhysical = 0x00000;
constexpr int vectorCount = 256;
constexpr uint16_t defaultHandlerOffset = 0xFF00;

// Where interrupt procedures live in the code segment: 16 bytes each.
constexpr uint16_t procedureBaseOffset = 0x0100;
constexpr uint16_t procedureStride = 0x10;

constexpr uint8_t irq2Vector = 0x0A;
constexpr uint8_t irq9Vector = 0x71;
constexpr uint8_t slaveFirstVector = 0x70;
constexpr uint8_t slaveLastVector = 0x77;

void endInterruptAt(PortBus& ports, uint16_t commandPort) {
    ports.out(commandPort, PicPair::nonSpecificEoi);
}

}  // namespace

Bios::Bios(Machine& machine) : machine_(machine) {
    for (int n = 0; n < vectorCount; ++n) {
        setVector(static_cast<uint8_t>(n),
                  {biosSegment, static_cast<uint16_t>(defaultHandlerOffset + n)});
    }
}

uint8_t Bios::setVideoMode(uint8_t mode) {
    Vga& vga = machine_.vga();
    const bool done = vga.setMode(mode);
    if (done) {
        machine_.textScreen().modeSet(vga.mode());
    }
    // Runs for a refused mode too, while the text screen hears only of modes that were set.
    machine_.noteModeSet();
    return done ? 0 : 1;
}

uint8_t Bios::videoMode() const {
    return machine_.vga().mode();
}

bool Bios::keyWaiting() {
    // Each look costs machine time, so a loop that only polls still moves the clock on.
    machine_.clock().spend(machine_.config().portAccessNs);
    const bool waiting = machine_.keyboard().count() > 0;
    machine_.scheduler().noteKeyPoll(waiting);
    return waiting;
}

uint16_t Bios::readKey() {
    for (;;) {
        if (auto word = machine_.keyboard().take(KeyTaker::readKey)) {
            return *word;
        }
        machine_.scheduler().waitForKey();
    }
}

void Bios::wait(uint32_t intervalUs) {
    machine_.scheduler().waitUntil(machine_.now() + static_cast<TimeNs>(intervalUs) * nsPerUs);
}

void Bios::typeKey(KeyStroke key, InputStamp typed) {
    KeyboardBuffer& keyboard = machine_.keyboard();
    // Tested before key.pause, so a second Pause press ends the hold instead of starting another.
    if (paused_) {
        paused_ = false;
        keyboard.tellTakenByInterrupt(key.keyWord, key.pause, typed);
        return;
    }
    if (key.pause) {
        paused_ = true;
        keyboard.tellTakenByInterrupt(0, true, typed);
        return;
    }
    keyboard.push(key.keyWord, typed);
}

void Bios::saveState(StateWriter& out) const {
    out.putVector(procedures_);
    out.put(paused_);
    out.put(inPauseHold_);
    out.put(pendingExtendedScan_);
}

void Bios::restoreState(StateReader& in) {
    // Reads in saveState's order. The list's own order matters too: vectors in memory hold
    // addresses made from its indices.
    in.getVector(procedures_);
    in.get(paused_);
    in.get(inPauseHold_);
    in.get(pendingExtendedScan_);
}

void Bios::holdWhilePaused() {
    if (!paused_ || inPauseHold_) {
        return;
    }
    // Makes a nested call from inside the wait return at once; the destructor below clears the
    // flag even if an exception ends the wait.
    inPauseHold_ = true;
    struct HoldEnds {
        bool& flag;
        ~HoldEnds() { flag = false; }
    } holdEnds{inPauseHold_};
    Scheduler& scheduler = machine_.scheduler();
    while (paused_) {
        scheduler.waitForKey();
    }
}

bool Bios::crtKeyPressed() {
    if (pendingExtendedScan_ >= 0) {
        return true;
    }
    machine_.scheduler().service();
    return keyWaiting();
}

char Bios::crtReadKey() {
    if (pendingExtendedScan_ >= 0) {
        const auto scan = static_cast<char>(pendingExtendedScan_);
        pendingExtendedScan_ = -1;
        return scan;
    }
    machine_.scheduler().service();
    const uint16_t word = readKey();
    const auto character = static_cast<char>(word & 0xFF);
    // The word 4800h gives 0 now and leaves 48h for the next call, which returns it without a
    // service point.
    if (character == 0) {
        pendingExtendedScan_ = word >> 8;
    }
    return character;
}

FarPtr Bios::vector(uint8_t n) const {
    const uint8_t* entry = machine_.memory().at(vectorTablePhysical + 4u * n);
    return {static_cast<uint16_t>(entry[2] | entry[3] << 8),
            static_cast<uint16_t>(entry[0] | entry[1] << 8)};
}

void Bios::setVector(uint8_t n, FarPtr address) {
    uint8_t* entry = machine_.memory().at(vectorTablePhysical + 4u * n);
    entry[0] = static_cast<uint8_t>(address.offset);
    entry[1] = static_cast<uint8_t>(address.offset >> 8);
    entry[2] = static_cast<uint8_t>(address.segment);
    entry[3] = static_cast<uint8_t>(address.segment >> 8);
}

FarPtr Bios::codeAddress(InterruptProcedure procedure) {
    auto found = std::find(procedures_.begin(), procedures_.end(), procedure);
    // New procedures go at the end, so earlier addresses stay good: the first gets 1000:0100, the
    // third 1000:0120.
    if (found == procedures_.end()) {
        procedures_.push_back(procedure);
        found = procedures_.end() - 1;
    }
    const auto index = static_cast<uint16_t>(found - procedures_.begin());
    return {programCodeSegment,
            static_cast<uint16_t>(procedureBaseOffset + index * procedureStride)};
}

void Bios::runInterrupt(uint8_t n) {
    const FarPtr handler = vector(n);
    const int index = (handler.offset - procedureBaseOffset) / procedureStride;
    // The offset needs its own test: 00FFh gives -1 / 16, which truncates to index 0 and would
    // pass for the first procedure.
    if (handler.segment == programCodeSegment && handler.offset >= procedureBaseOffset &&
        index < static_cast<int>(procedures_.size())) {
        // The program's procedure has to end the interrupt at the controllers itself, as the
        // commands below are skipped.
        procedures_[static_cast<std::size_t>(index)]();
        return;
    }
    PortBus& ports = machine_.ports();
    if (n == irq9Vector) {
        endInterruptAt(ports, PicPair::slaveCommandPort);
        runInterrupt(irq2Vector);
        return;
    }
    if (n >= slaveFirstVector && n <= slaveLastVector) {
        endInterruptAt(ports, PicPair::slaveCommandPort);
    }
    endInterruptAt(ports, PicPair::masterCommandPort);
}

}  // namespace pc
