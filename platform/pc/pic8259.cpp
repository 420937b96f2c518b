#include "platform/pc/pic8259.h"

namespace pc {

namespace {

constexpr uint8_t bit(int line) {
    return static_cast<uint8_t>(1u << line);
}

constexpr uint8_t icw1Flag = 0x10;
constexpr uint8_t ocw3Flag = 0x08;
constexpr uint8_t nonSpecificEoi = PicPair::nonSpecificEoi;
constexpr uint8_t specificEoi = 0x60;

}  // namespace

Pic8259::Pic8259(uint8_t vectorBase, uint8_t startMask)
    : imr_(startMask), vectorBase_(vectorBase) {}

// lines_ keeps the last level, so a line held high latches one request and must fall before it can
// latch another. A fall also withdraws a request not yet acknowledged.
void Pic8259::setLine(int line, bool level) {
    const uint8_t b = bit(line);
    if (level && (lines_ & b) == 0) {
        irr_ |= b;
    }
    if (!level) {
        irr_ &= static_cast<uint8_t>(~b);
    }
    lines_ = level ? (lines_ | b) : (lines_ & static_cast<uint8_t>(~b));
}

int Pic8259::pendingLine() const {
    if (nextIcw_ != 0) {
        return -1;
    }
    for (int line = 0; line < 8; ++line) {
        if ((isr_ & bit(line)) != 0) {
            return -1;
        }
        if ((irr_ & bit(line)) != 0 && (imr_ & bit(line)) == 0) {
            return line;
        }
    }
    return -1;
}

void Pic8259::acknowledge(int line) {
    irr_ &= static_cast<uint8_t>(~bit(line));
    isr_ |= bit(line);
}

void Pic8259::endOfInterrupt(int line) {
    isr_ &= static_cast<uint8_t>(~bit(line));
}

uint8_t Pic8259::read(bool oddPort) const {
    if (oddPort) {
        return imr_;
    }
    return readInService_ ? isr_ : irr_;
}

void Pic8259::write(bool oddPort, uint8_t value) {
    if (!oddPort && (value & icw1Flag) != 0) {
        irr_ = 0;
        isr_ = 0;
        imr_ = 0;
        readInService_ = false;
        singleChip_ = (value & 0x02) != 0;
        expectIcw4_ = (value & 0x01) != 0;
        nextIcw_ = 2;
        return;
    }
    if (oddPort) {
        switch (nextIcw_) {
            case 2:
                vectorBase_ = static_cast<uint8_t>(value & 0xF8);
                // ICW1 11h (bit 1 clear, bit 0 set) leads through ICW2, ICW3 and ICW4; 12h would
                // end the sequence after ICW2.
                nextIcw_ = singleChip_ ? (expectIcw4_ ? 4 : 0) : 3;
                return;
            case 3:
                nextIcw_ = expectIcw4_ ? 4 : 0;
                return;
            case 4:
                nextIcw_ = 0;
                return;
            default:
                imr_ = value;
                return;
        }
    }
    if ((value & ocw3Flag) != 0) {
        if ((value & 0x02) != 0) {
            readInService_ = (value & 0x01) != 0;
        }
        return;
    }
    const uint8_t command = value & 0xE0;
    if (command == nonSpecificEoi) {
        for (int line = 0; line < 8; ++line) {
            if ((isr_ & bit(line)) != 0) {
                endOfInterrupt(line);
                return;
            }
        }
    } else if (command == specificEoi) {
        endOfInterrupt(value & 0x07);
    }
}

PicPair::PicPair() : master_(0x08, biosMasterMask), slave_(0x70, biosSlaveMask) {}

static_assert(std::is_trivially_copyable_v<Pic8259>);

void PicPair::saveState(StateWriter& out) const {
    out.put(master_);
    out.put(slave_);
}

void PicPair::restoreState(StateReader& in) {
    in.get(master_);
    in.get(slave_);
}

void PicPair::claimPorts(PortBus& bus) {
    ports_ = bus.claim("interrupt controllers", portRanges, *this);
}

void PicPair::setLine(int irq, bool level) {
    if (irq < 0 || irq > 15) {
        return;
    }
    if (irq < 8) {
        master_.setLine(irq, level);
    } else {
        slave_.setLine(irq - 8, level);
        updateCascade();
    }
}

void PicPair::maskLine(int irq) {
    if (irq < 0 || irq > 15) {
        return;
    }
    Pic8259& chip = irq < 8 ? master_ : slave_;
    // The odd port takes this as the mask only outside the initialisation sequence. IRQ 10 sets
    // bit 2 of the slave's mask.
    chip.write(true, static_cast<uint8_t>(chip.mask() | bit(irq & 7)));
    updateCascade();
}

void PicPair::updateCascade() {
    master_.setLine(cascadeLine, slave_.pendingLine() >= 0);
}

bool PicPair::takePendingVector(uint8_t& vector) {
    const int line = master_.pendingLine();
    if (line < 0) {
        return false;
    }
    master_.acknowledge(line);
    if (line == cascadeLine) {
        const int slaveLine = slave_.pendingLine();
        if (slaveLine < 0) {
            // The slave's request went away between the two INTA cycles: the slave
            // answers with its lowest-priority vector, as the real chips do.
            vector = static_cast<uint8_t>(slave_.vectorBase() + 7);
        } else {
            slave_.acknowledge(slaveLine);
            vector = static_cast<uint8_t>(slave_.vectorBase() + slaveLine);
        }
        updateCascade();
        return true;
    }
    vector = static_cast<uint8_t>(master_.vectorBase() + line);
    return true;
}

uint8_t PicPair::readPort(uint16_t port) {
    const bool odd = (port & 1) != 0;
    return port >= slaveCommandPort ? slave_.read(odd) : master_.read(odd);
}

void PicPair::writePort(uint16_t port, uint8_t value) {
    const bool odd = (port & 1) != 0;
    if (port >= slaveCommandPort) {
        slave_.write(odd, value);
        updateCascade();
    } else {
        master_.write(odd, value);
    }
}

}  // namespace pc
