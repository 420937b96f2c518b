/*
 * Plays the card's side of its ports: bytes written become commands, answers queue up for reading,
 * and a block of samples is drawn from the DMA channel and passed to the sound output. Port
 * accesses act at the time of the last advanceTo(), which also delivers the reset answer and plays
 * the samples that have come due. A block that reaches its end raises the interrupt, and a status
 * read or a reset lowers it.
 */
#include "platform/pc/sound_blaster.h"

#include <algorithm>

namespace pc {

namespace {

namespace dsp {
constexpr uint8_t dmaOutput8 = 0x14;
constexpr uint8_t setTimeConstant = 0x40;
constexpr uint8_t haltDma = 0xD0;
constexpr uint8_t speakerOn = 0xD1;
constexpr uint8_t speakerOff = 0xD3;
constexpr uint8_t continueDma = 0xD4;
constexpr uint8_t speakerStatus = 0xD8;
constexpr uint8_t identify = 0xE0;
constexpr uint8_t version = 0xE1;
constexpr uint8_t writeTest = 0xE4;
constexpr uint8_t readTest = 0xE8;
}  // namespace dsp

constexpr uint8_t versionMajor = 2;
constexpr uint8_t versionMinor = 1;

// How many bytes must follow a command before it runs. An unknown command takes none and execute()
// ignores it, so the next byte is a command again.
int parametersOf(uint8_t command) {
    switch (command) {
        case dsp::dmaOutput8:
            return 2;
        case dsp::setTimeConstant:
        case dsp::identify:
        case dsp::writeTest:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

SoundBlaster::SoundBlaster(SoundCardConfig resources, Dma8237& dma, SoundOutput& output,
                           std::function<void(bool level)> irqLine)
    : resources_(resources), dma_(dma), output_(output), irqLine_(std::move(irqLine)) {}

void SoundBlaster::saveState(StateWriter& out) const {
    out.put(now_);
    out.put(inReset_);
    out.put(answerDueNs_);
    out.put(busyUntilNs_);
    out.put(answers_);
    out.put(answerCount_);
    out.put(lastAnswer_);
    out.put(command_);
    out.put(parametersWanted_);
    out.put(parameterCount_);
    out.put(parameters_);
    out.put(timeConstant_);
    out.put(testRegister_);
    out.put(speakerOn_);
    out.put(interruptPending_);
    out.put(block_);
}

// Reads in saveState()'s order, which must stay the same in both. The fields are set directly,
// with no call to the interrupt line, the DMA channel or the output.
void SoundBlaster::restoreState(StateReader& in) {
    in.get(now_);
    in.get(inReset_);
    in.get(answerDueNs_);
    in.get(busyUntilNs_);
    in.get(answers_);
    in.get(answerCount_);
    in.get(lastAnswer_);
    in.get(command_);
    in.get(parametersWanted_);
    in.get(parameterCount_);
    in.get(parameters_);
    in.get(timeConstant_);
    in.get(testRegister_);
    in.get(speakerOn_);
    in.get(interruptPending_);
    in.get(block_);
}

void SoundBlaster::claimPorts(PortBus& bus) {
    ports_ = bus.claim("Sound Blaster", {portsAt(resources_.base)}, *this);
}

uint8_t SoundBlaster::readPort(uint16_t port) {
    switch (static_cast<uint16_t>(port - resources_.base)) {
        case readDataOffset:
            // With the queue empty, a read repeats the last answer.
            if (answerCount_ > 0) {
                lastAnswer_ = answers_[0];
                std::copy(answers_.begin() + 1, answers_.begin() + answerCount_, answers_.begin());
                --answerCount_;
            }
            return lastAnswer_;
        case readStatusOffset:
            // Reading the status acknowledges the card's 8-bit interrupt.
            setInterrupt(false);
            // Bit 7 set means that an answer waits here; on the write port it means that the card
            // is busy.
            return answerCount_ > 0 ? 0xFF : 0x7F;
        case writeOffset:
            return inReset_ || now_ < busyUntilNs_ ? 0xFF : 0x7F;
        default:
            return 0xFF;
    }
}

void SoundBlaster::writePort(uint16_t port, uint8_t value) {
    switch (static_cast<uint16_t>(port - resources_.base)) {
        case resetOffset:
            // Reset takes two writes: bit 0 set clears the card and holds it, bit 0 clear lets it
            // go, and the answer follows after the delay. Setting the bit again while held only
            // keeps any answer from coming.
            if ((value & 0x01) != 0) {
                if (!inReset_) {
                    reset();
                }
                inReset_ = true;
                answerDueNs_ = never;
            } else if (inReset_) {
                inReset_ = false;
                answerDueNs_ = now_ + resetAnswerDelayNs;
            }
            return;
        case writeOffset:
            if (inReset_) {
                return;
            }
            // Busy is only reported: a byte written before this time is still taken.
            busyUntilNs_ = now_ + writeBusyNs;
            command(value);
            return;
        default:
            return;
    }
}

void SoundBlaster::advanceTo(TimeNs now) {
    // Time here does not run backwards, even if an earlier time is passed in.
    now_ = std::max(now_, now);
    if (answerDueNs_ <= now_) {
        answerDueNs_ = never;
        queueAnswer(resetAnswer);
    }
    playDueSamples();
    output_.flush();
}

TimeNs SoundBlaster::nextEventTime() const {
    TimeNs next = answerDueNs_;
    // Only the block's end counts as an event; samples due before it are caught up at the next
    // advance. A halted or stalled block has no known end.
    if (block_.active && !block_.halted && !block_.stalled) {
        next = std::min(next, block_.endNs());
    }
    return next;
}

// The time constant, the test register and the last answer read survive a reset.
void SoundBlaster::reset() {
    stopBlock();
    output_.reset();
    answerCount_ = 0;
    parametersWanted_ = 0;
    parameterCount_ = 0;
    speakerOn_ = false;
    setInterrupt(false);
}

void SoundBlaster::command(uint8_t value) {
    // With no parameters outstanding, the byte is a command; otherwise it is the next parameter of
    // the one begun.
    if (parametersWanted_ == 0) {
        command_ = value;
        parameterCount_ = 0;
        parametersWanted_ = parametersOf(value);
        if (parametersWanted_ == 0) {
            execute();
        }
        return;
    }
    parameters_[static_cast<std::size_t>(parameterCount_++)] = value;
    if (parameterCount_ == parametersWanted_) {
        parametersWanted_ = 0;
        execute();
    }
}

void SoundBlaster::execute() {
    switch (command_) {
        case dsp::dmaOutput8:
            // The length comes low byte first and one less than the count: FF 07 is 0x07FF = 2047,
            // so 2048 samples. The range is 1 to 65536.
            startBlock(static_cast<uint32_t>(parameters_[0] | (parameters_[1] << 8)) + 1);
            return;
        case dsp::setTimeConstant:
            timeConstant_ = parameters_[0];
            return;
        case dsp::haltDma:
            if (block_.active && !block_.halted) {
                block_.halted = true;
                dma_.setRequest(resources_.dma, false);
                output_.endBlock();
            }
            return;
        case dsp::continueDma:
            if (block_.active && block_.halted) {
                block_.halted = false;
                block_.stalled = false;
                // Moves the start so that the next sample is due now. With 100 played, a period of
                // 125000 and now at 50000000, the start becomes 37500000, and sample 100 falls at
                // 50000000.
                block_.startNs = now_ - static_cast<TimeNs>(block_.played) * block_.periodNs;
                dma_.setRequest(resources_.dma, true);
            }
            return;
        case dsp::speakerOn:
            speakerOn_ = true;
            return;
        case dsp::speakerOff:
            speakerOn_ = false;
            return;
        case dsp::speakerStatus:
            queueAnswer(speakerOn_ ? 0xFF : 0x00);
            return;
        case dsp::identify:
            // The complement shows that the card is there: 0xAA is answered with 0x55.
            queueAnswer(static_cast<uint8_t>(~parameters_[0]));
            return;
        case dsp::version:
            queueAnswer(versionMajor);
            queueAnswer(versionMinor);
            return;
        case dsp::writeTest:
            testRegister_ = parameters_[0];
            return;
        case dsp::readTest:
            queueAnswer(testRegister_);
            return;
        default:
            return;
    }
}

void SoundBlaster::startBlock(uint32_t lengthSamples) {
    if (block_.active) {
        output_.endBlock();
    }
    block_ = Block{};
    block_.active = true;
    block_.lengthSamples = lengthSamples;
    // Fixed for the whole block: a time constant written while it plays leaves this period alone.
    block_.periodNs = samplePeriodNs();
    // Due times count from the start that the output returns, which need not be now_.
    block_.startNs = output_.beginBlock(now_, block_.periodNs);
    dma_.setRequest(resources_.dma, true);
}

void SoundBlaster::stopBlock() {
    if (block_.active) {
        output_.endBlock();
        dma_.setRequest(resources_.dma, false);
    }
    block_ = Block{};
}

void SoundBlaster::playDueSamples() {
    if (!block_.active || block_.halted) {
        return;
    }
    if (block_.stalled) {
        // A stalled block is tried again at each advance until the channel is ready.
        if (!dma_.ready(resources_.dma)) {
            return;
        }
        // The channel was set up again: the card goes on from here.
        block_.stalled = false;
        block_.startNs = now_ - static_cast<TimeNs>(block_.played) * block_.periodNs;
    }
    // One advance may play many samples, each handed over with its own due time rather than now_.
    while (block_.played < block_.lengthSamples) {
        const TimeNs due = block_.startNs + static_cast<TimeNs>(block_.played) * block_.periodNs;
        if (due > now_) {
            return;
        }
        uint8_t sample = 0;
        // A failed read leaves played as it was, so the same sample is asked for again later.
        if (!dma_.readForDevice(resources_.dma, sample)) {
            // Masked, or the count ran out before the block: the card waits, no interrupt.
            block_.stalled = true;
            output_.endBlock();
            return;
        }
        // With the speaker off the bytes are still drawn from the channel, so the block keeps its
        // pace and its interrupt.
        output_.play(due, speakerOn_ ? sample : SoundOutput::silence);
        ++block_.played;
    }
    // The last sample may be played before the block's end; later advances skip the loop and wait
    // here.
    if (now_ >= block_.endNs()) {
        // The block is stopped first, so whatever the interrupt line sets off finds none active.
        stopBlock();
        setInterrupt(true);
    }
}

void SoundBlaster::queueAnswer(uint8_t value) {
    // An answer that finds the queue full is dropped.
    if (answerCount_ < static_cast<int>(answers_.size())) {
        answers_[static_cast<std::size_t>(answerCount_++)] = value;
    }
}

void SoundBlaster::setInterrupt(bool pending) {
    // The line is told of changes only, so repeated status reads do not call it again.
    if (pending == interruptPending_) {
        return;
    }
    interruptPending_ = pending;
    if (irqLine_) {
        irqLine_(pending);
    }
}

}  // namespace pc
