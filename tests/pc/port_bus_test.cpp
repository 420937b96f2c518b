/*
 * Tests how devices claim I/O ports on the bus and how those claims end. A claim is an object that
 * holds its ranges until it is destroyed or replaced, and one that overlaps a held range throws
 * and takes nothing. The tests compare the port map before and after, first with the machine's
 * real devices and then with a simple latch on a bare bus.
 */
#include "platform/pc/port_bus.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/pc/dma8237.h"
#include "platform/pc/sound_devices.h"
#include "tests/support/test_machine.h"

namespace {

using pc::PortRange;
using Map = std::vector<pc::PortBus::MappedRange>;

// Answers alike on all its ports. Its starting 5Ah differs from the FFh of an unclaimed port, so
// one read tells whether the claim took effect.
class Latch : public pc::PortDevice {
  public:
    uint8_t readPort(uint16_t) override { return value; }
    void writePort(uint16_t, uint8_t v) override { value = v; }
    uint8_t value = 0x5A;
};

TEST(PortBus, TheMachineAndItsSoundDevicesReadAsOnePortMap) {
    testing_support::TestMachine t;
    // A range is a first port and a number of ports, so this one covers 3C0h to 3DFh.
    const Map vgaOnly{{{0x3C0, 0x20}, "VGA"}};
    EXPECT_EQ(t.machine.ports().portMap(), vgaOnly);
    {
        pc::SoundDevices devices(t.machine, {true, 0x240, 5, 1});
        // The map is in port order with one entry per range, so the DMA controller appears three
        // times for its registers and its separate page ports.
        EXPECT_EQ(t.machine.ports().portMap(), (Map{
                                                   {{0x00, 16}, "DMA controller"},
                                                   {{0x20, 2}, "interrupt controllers"},
                                                   {{0x81, 3}, "DMA controller"},
                                                   {{0x87, 1}, "DMA controller"},
                                                   {{0xA0, 2}, "interrupt controllers"},
                                                   {{0x240, 16}, "Sound Blaster"},
                                                   {{0x3C0, 0x20}, "VGA"},
                                               }));
    }
    // The devices' claims went with them: the ports are free for others.
    EXPECT_EQ(t.machine.ports().portMap(), vgaOnly);
    // An unclaimed port reads FFh. 21h belonged to the interrupt controllers and 24Eh to the card
    // at 240h.
    EXPECT_EQ(t.machine.ports().in(0x21), 0xFF);
    EXPECT_EQ(t.machine.ports().in(0x24E), 0xFF);
    pc::SoundDevices again(t.machine, {true, 0x240, 5, 1});
    EXPECT_EQ(t.machine.ports().in(0x21) & 0x20, 0x20) << "IRQ 5 masked, as the BIOS leaves it";
}

TEST(PortBus, AClaimOverAnotherIsRefusedNamingItsHolder) {
    testing_support::TestMachine t;
    // Without a card, the DMA and interrupt controllers still claim their ports, giving the cases
    // below several holders to run into.
    pc::SoundDevices devices(t.machine, {.present = false});
    const Map before = t.machine.ports().portMap();
    struct Case {
        PortRange wanted;
        const char* holder;  // nullptr: the claim is taken
        PortRange held;
    };
    // The cases sit on the edges of held ranges: four ports from 85h reach 88h and hit 87h, while
    // three from 84h end at 86h and fit. The last case ends exactly at FFFFh, the highest port.
    const Case cases[] = {
        {{0x3C0, 1}, "VGA", {0x3C0, 0x20}},
        {{0x3B1, 0x10}, "VGA", {0x3C0, 0x20}},  // its last port is the VGA's first
        {{0x3DF, 4}, "VGA", {0x3C0, 0x20}},
        {{0x00, 1}, "DMA controller", {0x00, 16}},
        {{0x80, 2}, "DMA controller", {0x81, 3}},
        {{0x85, 4}, "DMA controller", {0x87, 1}},
        {{0x21, 1}, "interrupt controllers", {0x20, 2}},
        {{0x9F, 2}, "interrupt controllers", {0xA0, 2}},
        {{0x10, 0x10}, nullptr, {}},
        {{0x84, 3}, nullptr, {}},  // between the DMA's page registers
        {{0x3B0, 0x10}, nullptr, {}},
        {{0x3E0, 0x10}, nullptr, {}},
        {{0xFFF0, 0x10}, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pc::portRangeText(c.wanted));
        Latch card;
        // Declared after the card, so the claim is released before the card it points to goes, at
        // the end of each round.
        std::optional<pc::PortClaim> claim;
        try {
            claim = t.machine.ports().claim("test card", {c.wanted}, card);
            EXPECT_EQ(c.holder, nullptr) << "taken over the " << c.holder << "'s ports";
            EXPECT_EQ(t.machine.ports().in(c.wanted.first), 0x5A);
        } catch (const pc::PortConflict& conflict) {
            ASSERT_NE(c.holder, nullptr) << conflict.what();
            EXPECT_EQ(conflict.holder(), c.holder);
            EXPECT_EQ(conflict.held(), c.held);
            EXPECT_EQ(conflict.claimant(), "test card");
            EXPECT_EQ(conflict.wanted(), c.wanted);
            // A refusal must leave the map as it was, with no trace of the test card.
            EXPECT_EQ(t.machine.ports().portMap(), before);
        }
    }
    EXPECT_EQ(t.machine.ports().portMap(), before) << "every claim taken went with its object";
}

TEST(PortBus, ARefusedClaimTakesNoneOfItsPortsAndSaysWhy) {
    pc::PortBus bus;
    Latch vga;
    Latch card;
    const pc::PortClaim vgaPorts = bus.claim("VGA", {{0x3C0, 0x20}}, vga);
    try {
        // The first range is free and the second is not, so a bus that took ranges one by one
        // would leave 300h claimed.
        const pc::PortClaim taken =
            bus.claim("Sound Blaster", {{0x300, 0x10}, {0x3D0, 0x10}}, card);
        ADD_FAILURE() << "claimed over the VGA";
    } catch (const pc::PortConflict& conflict) {
        EXPECT_STREQ(conflict.what(),
                     "the Sound Blaster's ports 3D0-3DF overlap the VGA's 3C0-3DF");
    }
    EXPECT_EQ(bus.in(0x300), 0xFF) << "the free range was not taken either";
    // 102h lies inside 100h to 103h, so ranges within one claim may not overlap either. The next
    // claim would need port 10000h, which is a range error and not a conflict.
    EXPECT_THROW(bus.claim("twice", {{0x100, 4}, {0x102, 1}}, card), pc::PortConflict);
    EXPECT_THROW(bus.claim("past the end", {{0xFFFF, 2}}, card), std::out_of_range);
    EXPECT_EQ(bus.portMap(), (Map{{{0x3C0, 0x20}, "VGA"}}));
}

TEST(PortBus, AClaimHoldsItsPortsUntilItsDeviceGoes) {
    // Outside the inner block, so the memory outlives the controller that works on it.
    std::vector<uint8_t> memory(1u << 20);
    pc::PortBus bus;
    {
        pc::Dma8237 dma(memory);
        dma.claimPorts(bus);
        EXPECT_EQ(bus.in(0x87), 0x00) << "channel 0's page register";
    }
    EXPECT_EQ(bus.in(0x87), 0xFF);
    EXPECT_TRUE(bus.portMap().empty());

    // Moved, a claim keeps its ports; only the last holder releases them.
    Latch latch;
    pc::PortClaim first = bus.claim("latch", {{0x87, 1}}, latch);
    pc::PortClaim second = std::move(first);
    // Assigning over the moved-from claim must release nothing, since second now holds the port;
    // the read of 5Ah confirms it.
    first = pc::PortClaim();
    EXPECT_FALSE(first.held());
    EXPECT_EQ(bus.in(0x87), 0x5A);
    // Replacing the claim that does hold the port releases it at once, without waiting for the end
    // of the scope.
    second = pc::PortClaim();
    EXPECT_EQ(bus.in(0x87), 0xFF);
}

TEST(SoundDevices, ACardOverTheVgaIsRefusedAndLeavesTheMachineAsItWas) {
    testing_support::TestMachine t;
    const Map before = t.machine.ports().portMap();
    try {
        // A card at 3D0h needs 3D0h to 3DFh, all inside the VGA's range, so the constructor
        // throws. Whatever it had claimed by then must be given back, as the map comparison
        // checks.
        pc::SoundDevices devices(t.machine, {true, 0x3D0, 7, 1});
        ADD_FAILURE() << "a card at 3D0";
    } catch (const pc::PortConflict& conflict) {
        EXPECT_EQ(conflict.holder(), "VGA");
    }
    EXPECT_EQ(t.machine.ports().portMap(), before);
    // Nothing of the refused devices is left in the machine's service points.
    t.machine.scheduler().waitUntil(t.machine.now() + pc::nsPerMs);
    // A second set on the same machine succeeds only if the controllers' ports are free again as
    // well.
    pc::SoundDevices devices(t.machine, {true, 0x220, 7, 1});
    EXPECT_NE(devices.card(), nullptr);
}

}  // namespace
