// The two 8259A interrupt controllers of a PC/AT: the master at 20h/21h (vectors 08h-0Fh)
// and the slave at A0h/A1h (vectors 70h-77h) cascaded on the master's line 2, both as
// the BIOS leaves them: edge triggered, fixed priority, normal end of interrupt.
// Not emulated: rotating priority, special mask mode, poll mode, level-triggered mode,
// automatic EOI, buffered mode and the spurious IRQ 7 of a request that drops too early
// (a request that drops before it is taken is simply withdrawn).
//
// Ports (claimed as "interrupt controllers"), the master's at 20h/21h, the slave's at A0h/A1h:
//   20h, A0h  w  ICW1 (bit 4 set: starts the initialisation), OCW2 (20h the non-specific
//                EOI, 60h+n the specific one of line n) or OCW3 (bit 3 set: bits 0-1
//                choose what the port reads, 0Ah requests, 0Bh in service)
//             r  the request or the in-service register, as OCW3 chose
//   21h, A1h  w  ICW2-ICW4 during the initialisation (ICW2: the vector base), else the mask
//             r  the mask
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc/port_bus.h"
#include "platform/pc/state_bytes.h"
#include "platform/pc/timed_device.h"

namespace pc {

// One controller: request, in-service and mask registers, its vector base and the
// initialisation sequence (ICW1-ICW4) and operation commands (OCW2, OCW3).
class Pic8259 {
  public:
    Pic8259(uint8_t vectorBase, uint8_t startMask);

    // A device's request line: a rising edge latches the request.
    void setLine(int line, bool level);
    // The highest-priority unmasked request that no line in service holds back, or -1.
    int pendingLine() const;
    // INTA: the request of line goes in service.
    void acknowledge(int line);

    // The chip's two ports: even (commands, IRR/ISR) and odd (mask, ICW2-ICW4).
    uint8_t read(bool oddPort) const;
    void write(bool oddPort, uint8_t value);

    uint8_t mask() const { return imr_; }
    uint8_t requests() const { return irr_; }
    uint8_t inService() const { return isr_; }
    uint8_t vectorBase() const { return vectorBase_; }

  private:
    void endOfInterrupt(int line);

    uint8_t irr_ = 0;
    uint8_t isr_ = 0;
    uint8_t imr_ = 0xFF;
    uint8_t lines_ = 0;
    uint8_t vectorBase_ = 0;
    // The initialisation word the odd port expects next (2..4), 0 when in operation.
    int nextIcw_ = 0;
    bool singleChip_ = false;
    bool expectIcw4_ = false;
    bool readInService_ = false;
};

// The pair as the machine and the devices see it.
class PicPair : public PortDevice, public InterruptController {
  public:
    static constexpr uint16_t masterCommandPort = 0x20;
    static constexpr uint16_t masterDataPort = 0x21;
    static constexpr uint16_t slaveCommandPort = 0xA0;
    static constexpr uint16_t slaveDataPort = 0xA1;
    static constexpr std::array<PortRange, 2> portRanges{
        {{masterCommandPort, 2}, {slaveCommandPort, 2}}};
    // OCW2 at a command port: ends the interrupt of the highest line in service.
    static constexpr uint8_t nonSpecificEoi = 0x20;
    static constexpr int cascadeLine = 2;
    // What a PC BIOS leaves unmasked: timer, keyboard, cascade and floppy on the master;
    // IRQ 9, the coprocessor and the hard disk on the slave.
    static constexpr uint8_t biosMasterMask = 0xB8;
    static constexpr uint8_t biosSlaveMask = 0x9D;

    PicPair();

    // Claims portRanges; they are free again when the pair goes.
    void claimPorts(PortBus& bus);
    // Both chips' registers (each chip is plain data).
    void saveState(StateWriter& out) const;
    void restoreState(StateReader& in);
    // irq 0..15; lines 8..15 are the slave's.
    void setLine(int irq, bool level);
    // Sets the mask bit of irq (as the BIOS would for a line it does not serve).
    void maskLine(int irq);

    bool takePendingVector(uint8_t& vector) override;
    uint8_t readPort(uint16_t port) override;
    void writePort(uint16_t port, uint8_t value) override;

    Pic8259& master() { return master_; }
    Pic8259& slave() { return slave_; }

  private:
    void updateCascade();

    Pic8259 master_;
    Pic8259 slave_;
    PortClaim ports_;
};

}  // namespace pc
