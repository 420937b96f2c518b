/*
 * Drives an emulated Sound Blaster at base 220h through its I/O ports and checks its timing, its
 * DMA transfers and its interrupt line. A rig joins the card to a port bus, a DMA controller over
 * 1 MiB of memory and a sound output whose listener keeps what was played. Time moves only when a
 * test advances the card, so port writes between two advances fall on one instant. Tests program
 * the DMA channel, then send the time constant and length, and the samples flow from memory at
 * 30000h to the listener.
 */
#include "platform/pc/sound_blaster.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pc::nsPerUs;
using pc::TimeNs;

class Capture : public pc::SoundListener {
  public:
    void samples(std::span<const uint8_t> data, TimeNs periodNs) override {
        played.insert(played.end(), data.begin(), data.end());
        lastPeriodNs = periodNs;
    }
    void pause(uint64_t count, TimeNs) override { paused += count; }
    std::vector<uint8_t> played;
    TimeNs lastPeriodNs = 0;
    uint64_t paused = 0;
};

// The order of the members matters: the DMA controller is built on memory, and the card on dma,
// output and the irq flag that its callback sets. The callback captures this, so a rig must stay
// where it was built.
struct CardRig {
    std::vector<uint8_t> memory = std::vector<uint8_t>(1u << 20);
    pc::PortBus bus;
    pc::Dma8237 dma{memory};
    pc::SoundOutput output;
    Capture capture;
    bool irq = false;
    pc::SoundBlaster card{{}, dma, output, [this](bool level) { irq = level; }};
    TimeNs now = 0;

    CardRig() {
        dma.claimPorts(bus);
        card.claimPorts(bus);
        output.addListener(&capture);
        // Byte i holds the value i, so sample k of a block must be k, and a skipped or repeated
        // sample shows at once.
        for (std::size_t i = 0; i < 0x100; ++i) {
            memory[0x30000 + i] = static_cast<uint8_t>(i);
        }
    }
    void at(TimeNs t) {
        now = t;
        card.advanceTo(t);
    }
    void later(TimeNs ns) { at(now + ns); }
    void dsp(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) {
            bus.out(0x22C, b);
        }
    }
    // Channel 1 is masked while it is set up, and 0Ch resets the low/high flip-flop before address
    // and count go out low byte first. Page 3 with offset 0 gives 30000h. The 8237 moves count + 1
    // bytes: 99 feeds 100 samples.
    void programDma(uint16_t count) {
        bus.out(0x0A, 0x05);
        bus.out(0x0C, 0);
        bus.out(0x0B, 0x49);
        bus.out(0x02, 0x00);
        bus.out(0x02, 0x00);
        bus.out(0x83, 0x03);
        bus.out(0x03, static_cast<uint8_t>(count));
        bus.out(0x03, static_cast<uint8_t>(count >> 8));
        bus.out(0x0A, 0x01);
    }
    // 40h constant, 14h length-1.
    void startBlock(uint8_t timeConstant, uint16_t lengthSamples) {
        // The command takes the length less one: 100 samples go out as 63h, 00h.
        const auto count = static_cast<uint16_t>(lengthSamples - 1);
        dsp({0x40, timeConstant, 0x14, static_cast<uint8_t>(count),
             static_cast<uint8_t>(count >> 8)});
    }
};

TEST(SoundBlaster, ResetAnswersOnlyAfterItsDelay) {
    CardRig rig;
    rig.bus.out(0x226, 1);
    rig.later(3 * nsPerUs);
    rig.bus.out(0x226, 0);
    rig.later(1 * nsPerUs);
    EXPECT_EQ(rig.bus.in(0x22E) & 0x80, 0x00);
    EXPECT_NE(rig.bus.in(0x22A), 0xAA) << "a detection that does not wait fails";
    // One microsecond has passed since the reset line fell, so this stops 1 us short of the delay
    // and the next step lands exactly on it.
    rig.later(pc::SoundBlaster::resetAnswerDelayNs - 2 * nsPerUs);
    EXPECT_EQ(rig.bus.in(0x22E) & 0x80, 0x00);
    rig.later(1 * nsPerUs);
    EXPECT_EQ(rig.bus.in(0x22E) & 0x80, 0x80);
    EXPECT_EQ(rig.bus.in(0x22A), 0xAA);
    EXPECT_EQ(rig.bus.in(0x22E) & 0x80, 0x00);
}

TEST(SoundBlaster, AnswersItsSmallCommands) {
    struct Case {
        std::vector<uint8_t> command;
        std::vector<uint8_t> answer;
    };
    const std::vector<Case> cases{
        {{0xE1}, {0x02, 0x01}},       {{0xD8}, {0x00}},       {{0xD1, 0xD8}, {0xFF}},
        {{0xD1, 0xD3, 0xD8}, {0x00}}, {{0xE0, 0x5A}, {0xA5}}, {{0xE4, 0x3C, 0xE8}, {0x3C}},
    };
    for (const Case& c : cases) {
        // A new card for each case, since D1h and E4h leave state behind that a later answer could
        // show.
        CardRig rig;
        for (uint8_t b : c.command) {
            rig.bus.out(0x22C, b);
        }
        for (uint8_t expected : c.answer) {
            EXPECT_EQ(rig.bus.in(0x22E) & 0x80, 0x80);
            EXPECT_EQ(rig.bus.in(0x22A), expected);
        }
        EXPECT_EQ(rig.bus.in(0x22E) & 0x80, 0x00);
    }
}

TEST(SoundBlaster, BusyAfterEachWriteYetNoByteIsLost) {
    CardRig rig;
    rig.at(100 * nsPerUs);
    EXPECT_EQ(rig.bus.in(0x22C) & 0x80, 0x00);
    rig.dsp({0x40, 0x83});
    EXPECT_EQ(rig.bus.in(0x22C) & 0x80, 0x80);
    EXPECT_EQ(rig.card.timeConstant(), 0x83);
    rig.later(pc::SoundBlaster::writeBusyNs);
    EXPECT_EQ(rig.bus.in(0x22C) & 0x80, 0x00);
}

TEST(SoundBlaster, BlockPlaysAtTheTimeConstantsRateAndInterruptsAtItsEnd) {
    struct Case {
        uint8_t timeConstant;
        TimeNs periodNs;
    };
    // The period is 256 less the constant, in microseconds: 256 - 131 = 125 us, or 8000 Hz.
    for (const Case c : {Case{131, 125 * nsPerUs}, Case{166, 90 * nsPerUs}, Case{211, 45 * nsPerUs},
                         Case{6, 250 * nsPerUs}}) {
        SCOPED_TRACE(int{c.timeConstant});
        CardRig rig;
        rig.dsp({0xD1});
        rig.programDma(99);
        rig.startBlock(c.timeConstant, 100);
        const TimeNs start = rig.now;
        // Sample k is due at start + k periods, so 49 periods give samples 0 to 49.
        rig.at(start + 49 * c.periodNs);
        EXPECT_EQ(rig.capture.played.size(), 50u);
        // The last sample began at 99 periods but lasts a full one, so the interrupt is due at 100
        // and not a nanosecond before.
        rig.at(start + 100 * c.periodNs - 1);
        EXPECT_EQ(rig.capture.played.size(), 100u);
        EXPECT_FALSE(rig.irq);
        EXPECT_EQ(rig.card.nextEventTime(), start + 100 * c.periodNs);
        rig.at(start + 100 * c.periodNs);
        EXPECT_TRUE(rig.irq);
        EXPECT_EQ(rig.capture.lastPeriodNs, c.periodNs);
        for (std::size_t i = 0; i < 100; ++i) {
            ASSERT_EQ(rig.capture.played[i], i);
        }
        rig.bus.in(0x22E);
        EXPECT_FALSE(rig.irq) << "reading the status acknowledges";
        EXPECT_TRUE(rig.dma.masked(1)) << "terminal count";
    }
}

TEST(SoundBlaster, SpeakerOffPlaysSilenceButDmaAndInterruptGoOn) {
    CardRig rig;
    rig.programDma(9);
    rig.startBlock(131, 10);
    rig.at(10 * 125 * nsPerUs);
    // 80h is the midpoint of unsigned 8-bit sound. No D1h was sent, and the speaker starts off.
    EXPECT_EQ(rig.capture.played, std::vector<uint8_t>(10, 0x80));
    EXPECT_TRUE(rig.irq);
    EXPECT_TRUE(rig.dma.masked(1));
}

TEST(SoundBlaster, StallsWithoutInterruptWhenDmaCannotFeedTheBlock) {
    {
        CardRig rig;  // the count is shorter than the block
        rig.dsp({0xD1});
        rig.programDma(49);
        rig.startBlock(131, 100);
        rig.at(pc::nsPerSecond);
        EXPECT_EQ(rig.capture.played.size(), 50u);
        EXPECT_TRUE(rig.card.stalled());
        EXPECT_FALSE(rig.irq);
        // No end can be foretold, since the block goes on only after a change at the DMA
        // controller.
        EXPECT_EQ(rig.card.nextEventTime(), pc::never);
    }
    {
        CardRig rig;  // the channel is masked until later
        rig.dsp({0xD1});
        rig.programDma(99);
        rig.bus.out(0x0A, 0x05);
        rig.startBlock(131, 100);
        rig.at(50 * pc::nsPerMs);
        EXPECT_TRUE(rig.capture.played.empty());
        EXPECT_FALSE(rig.irq);
        rig.bus.out(0x0A, 0x01);
        // The block resumes at this advance, not at the port write at 50 ms: 100 samples of 125 us
        // from 51 ms end at 63.5 ms.
        rig.at(51 * pc::nsPerMs);
        rig.at(rig.card.nextEventTime());
        EXPECT_EQ(rig.capture.played.size(), 100u);
        EXPECT_TRUE(rig.irq);
        EXPECT_EQ(rig.now, 51 * pc::nsPerMs + 100 * 125 * nsPerUs) << "goes on from the unmask";
    }
}

TEST(SoundBlaster, HaltAndContinue) {
    CardRig rig;
    rig.dsp({0xD1});
    rig.programDma(99);
    rig.startBlock(131, 100);
    rig.at(20 * 125 * nsPerUs);
    rig.dsp({0xD0});
    rig.at(100 * pc::nsPerMs);
    // Samples 0 to 20 were out when D0h came; the other 79 wait for D4h.
    EXPECT_EQ(rig.capture.played.size(), 21u);
    EXPECT_FALSE(rig.irq);
    rig.dsp({0xD4});
    rig.at(rig.card.nextEventTime());
    EXPECT_EQ(rig.capture.played.size(), 100u);
    EXPECT_TRUE(rig.irq);
}

TEST(SoundBlaster, ResetStopsTheBlockAndTheSpeaker) {
    CardRig rig;
    rig.dsp({0xD1});
    rig.programDma(99);
    rig.startBlock(131, 100);
    rig.at(10 * 125 * nsPerUs);
    rig.bus.out(0x226, 1);
    rig.dsp({0xD1});  // ignored while the reset line is high
    rig.bus.out(0x226, 0);
    // Far past the 12.5 ms the block lasts, so one that survived the reset would have played on.
    rig.at(pc::nsPerSecond);
    EXPECT_FALSE(rig.card.blockActive());
    EXPECT_FALSE(rig.card.speakerOn());
    EXPECT_FALSE(rig.irq);
    EXPECT_EQ(rig.capture.played.size(), 11u);
}

}  // namespace
