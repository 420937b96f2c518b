/*
 * Tests the emulated pair of interrupt controllers without a processor. PicRig raises lines
 * directly, takes vectors as an acknowledging CPU would, and sends masks and end-of-interrupt
 * commands through the port bus. The tests follow requests from latched to in service to ended,
 * covering priority, the cascade between the chips and reinitialisation.
 */
#include "platform/pc/pic8259.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct PicRig {
    pc::PortBus bus;
    pc::PicPair pic;
    PicRig() { pic.claimPorts(bus); }

    // Taking a vector changes state: the request goes in service and holds back its own and lower
    // lines until an EOI. An empty result means nothing can be delivered now.
    std::optional<uint8_t> take() {
        uint8_t vector = 0;
        if (!pic.takePendingVector(vector)) {
            return std::nullopt;
        }
        return vector;
    }
    uint8_t inService(uint16_t commandPort) {
        // 0Bh makes the command port read the in-service register. 0Ah then puts it back to the
        // request register, which the tests read directly from port 20h.
        bus.out(commandPort, 0x0B);
        const uint8_t isr = bus.in(commandPort);
        bus.out(commandPort, 0x0A);
        return isr;
    }
};

TEST(PicPair, StartsAsTheBiosLeavesIt) {
    PicRig rig;
    EXPECT_EQ(rig.bus.in(0x21), 0xB8);
    EXPECT_EQ(rig.bus.in(0xA1), 0x9D);
    for (int irq : {3, 4, 5, 7, 8, 10, 11, 12, 15}) {
        SCOPED_TRACE(irq);
        rig.pic.setLine(irq, true);
        EXPECT_FALSE(rig.take()) << "masked at start";
        // Dropping the line withdraws the latched request, so it cannot disturb the next round.
        rig.pic.setLine(irq, false);
    }
}

TEST(PicPair, MaskedRequestWaitsThenGoesInServiceUntilEoi) {
    PicRig rig;
    rig.pic.setLine(7, true);
    EXPECT_FALSE(rig.take());
    EXPECT_EQ(rig.bus.in(0x20) & 0x80, 0x80) << "the request is latched while masked";
    rig.bus.out(0x21, static_cast<uint8_t>(rig.bus.in(0x21) & ~0x80));
    EXPECT_EQ(rig.take(), 0x0F);
    EXPECT_EQ(rig.inService(0x20), 0x80);
    // The drop and rise make a new edge, which is latched while the first request is still in
    // service and delivered after the EOI.
    rig.pic.setLine(7, false);
    rig.pic.setLine(7, true);
    EXPECT_FALSE(rig.take()) << "held back while its line is in service";
    rig.bus.out(0x20, 0x20);
    EXPECT_EQ(rig.inService(0x20), 0x00);
    EXPECT_EQ(rig.take(), 0x0F);
}

TEST(PicPair, FixedPriorityAndNesting) {
    PicRig rig;
    rig.bus.out(0x21, 0x00);
    rig.pic.setLine(5, true);
    rig.pic.setLine(3, true);
    EXPECT_EQ(rig.take(), 0x0B);
    EXPECT_FALSE(rig.take()) << "line 5 waits behind line 3 in service";
    rig.pic.setLine(1, true);
    EXPECT_EQ(rig.take(), 0x09) << "a higher line nests";
    rig.bus.out(0x20, 0x20);  // ends line 1, the highest in service
    EXPECT_EQ(rig.inService(0x20), 0x08);
    rig.bus.out(0x20, 0x20);
    EXPECT_EQ(rig.take(), 0x0D);
}

TEST(PicPair, SlaveRequestGoesInServiceOnBothChips) {
    PicRig rig;
    rig.bus.out(0xA1, static_cast<uint8_t>(rig.bus.in(0xA1) & ~0x04));
    rig.bus.out(0x21, static_cast<uint8_t>(rig.bus.in(0x21) & ~0x20));
    rig.pic.setLine(10, true);
    EXPECT_EQ(rig.take(), 0x72);
    EXPECT_EQ(rig.inService(0xA0), 0x04);
    EXPECT_EQ(rig.inService(0x20), 0x04);
    rig.pic.setLine(5, true);
    EXPECT_FALSE(rig.take()) << "the cascade line in service holds back line 5";
    rig.bus.out(0xA0, 0x20);
    EXPECT_EQ(rig.inService(0xA0), 0x00);
    EXPECT_FALSE(rig.take()) << "until the master has its EOI too";
    rig.bus.out(0x20, 0x20);
    EXPECT_EQ(rig.take(), 0x0D);
}

TEST(PicPair, SlaveMaskedAtTheMasterCascadeLine) {
    PicRig rig;
    rig.bus.out(0xA1, 0x00);
    rig.bus.out(0x21, 0xFF);
    rig.pic.setLine(8, true);
    EXPECT_FALSE(rig.take());
    // FBh clears just bit 2, the cascade line, and the request that waited at the slave comes
    // through.
    rig.bus.out(0x21, 0xFB);
    EXPECT_EQ(rig.take(), 0x70);
}

TEST(PicPair, WithdrawnRequestAndReinitialisation) {
    PicRig rig;
    rig.bus.out(0x21, 0x00);
    rig.pic.setLine(4, true);
    rig.pic.setLine(4, false);
    EXPECT_FALSE(rig.take()) << "a request that drops before INTA is withdrawn";
    // ICW1 (edge, cascade, ICW4 follows), ICW2 (vectors from 20h), ICW3, ICW4.
    rig.bus.out(0x20, 0x11);
    rig.bus.out(0x21, 0x20);
    rig.bus.out(0x21, 0x04);
    rig.bus.out(0x21, 0x01);
    EXPECT_EQ(rig.bus.in(0x21), 0x00) << "ICW1 clears the mask";
    rig.pic.setLine(0, true);
    EXPECT_EQ(rig.take(), 0x20);
}

}  // namespace
