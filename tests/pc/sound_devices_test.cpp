/*
 * Checks how the text of a sound card setting becomes a configuration, and what a program then
 * finds at the card's ports on a whole machine. The parser is tried alone on good and bad texts;
 * the devices are built on a test machine with and without a card and probed by a DSP reset.
 * Machine time has to pass between the reset and the look at the answer.
 */
#include "platform/pc/sound_devices.h"

#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace {

TEST(ParseSoundCard, TakesNoneOrHexBaseIrqAndDma) {
    struct Case {
        const char* text;
        bool ok;
        pc::SoundCardConfig card;
    };
    // The base is read as hex, the IRQ as decimal. The edges fit a block of sixteen ports: 3B0h
    // ends at 3BFh and is taken, while 3B1h would reach 3C0h and 3F1h would reach 400h.
    const Case cases[] = {
        {"none", true, {.present = false}},
        {"220,7,1", true, {true, 0x220, 7, 1}},
        {"0x240,5,3", true, {true, 0x240, 5, 3}},
        {"240h,10,0", true, {true, 0x240, 10, 0}},
        {"220,2,1", true, {true, 0x220, 2, 1}},
        {"100,7,1", true, {true, 0x100, 7, 1}},
        {"3E0,7,1", true, {true, 0x3E0, 7, 1}},
        {"3b0,7,1", true, {true, 0x3B0, 7, 1}},
        {"0,7,1", false, {}},   // over the DMA controller
        {"20,7,1", false, {}},  // over the interrupt controller
        {"f0,7,1", false, {}},
        {"3b1,7,1", false, {}},  // into the VGA's 3C0h-3DFh
        {"3d0,7,1", false, {}},
        {"3f1,7,1", false, {}},
        {"FFF0,7,1", false, {}},
        {"10000,7,1", false, {}},
        {"220,16,1", false, {}},
        {"220,-1,1", false, {}},
        {"220,99999999999,1", false, {}},
        {"220,7,4", false, {}},
        {"22g,7,1", false, {}},
        {"220,7", false, {}},
        {"220,7,1,5", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto card = pc::parseSoundCard(c.text, error);
        // Ends the test on a mismatch, because the lines below look into the card.
        ASSERT_EQ(card.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(card->present, c.card.present);
            if (c.card.present) {
                EXPECT_EQ(card->base, c.card.base);
                EXPECT_EQ(card->irq, c.card.irq);
                EXPECT_EQ(card->dma, c.card.dma);
            }
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(SoundDevices, WithoutACardTheDspPortsAreNotThere) {
    testing_support::TestMachine t;
    pc::SoundDevices devices(t.machine, {.present = false});
    EXPECT_EQ(devices.card(), nullptr);
    pc::PortBus& bus = t.machine.ports();
    bus.out(0x226, 1);
    bus.out(0x226, 0);
    // Long enough for a card to answer, so FFh then means that none is there.
    t.machine.scheduler().waitUntil(t.machine.now() + pc::nsPerMs);
    EXPECT_EQ(bus.in(0x22E), 0xFF);
    EXPECT_EQ(bus.in(0x22A), 0xFF);
    EXPECT_EQ(bus.in(0x21), pc::PicPair::biosMasterMask) << "the controllers are still there";
}

TEST(SoundDevices, CardAnswersAtItsBaseAndItsLineStartsMasked) {
    testing_support::TestMachine t;
    pc::SoundDevices devices(t.machine, {true, 0x240, 9, 3});
    pc::PortBus& bus = t.machine.ports();
    EXPECT_EQ(bus.in(0xA1) & 0x02, 0x02) << "IRQ 9, which the BIOS leaves open";
    bus.out(0x246, 1);
    bus.out(0x246, 0);
    t.machine.scheduler().waitUntil(t.machine.now() + pc::nsPerMs);
    EXPECT_EQ(bus.in(0x24E) & 0x80, 0x80);
    EXPECT_EQ(bus.in(0x24A), 0xAA);
    EXPECT_EQ(bus.in(0x22A), 0xFF);
}

}  // namespace
