/*
 * Drives the emulated DMA controller as a program and a device would: registers are set through
 * port writes, then bytes are pulled out with readForDevice. DmaRig joins memory, bus and
 * controller and records the controller's events. Its program method sets up a channel, and drain
 * reads until the channel refuses or a limit is reached. The tests cover register access, terminal
 * count, reloading, page wrap, masking and transfers that carry no data.
 */
#include "platform/pc/dma8237.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using pc::Dma8237;

// Memory and bus are declared before the controller and so outlive it, which it needs as it works
// on that memory and holds ports on that bus. The listener captures this, so a rig must not be
// copied or moved.
struct DmaRig {
    std::vector<uint8_t> memory = std::vector<uint8_t>(1u << 20);
    pc::PortBus bus;
    Dma8237 dma{memory};
    std::vector<std::pair<int, Dma8237::Event>> events;

    DmaRig() {
        dma.claimPorts(bus);
        dma.setListener([this](int channel, Dma8237::Event e) { events.emplace_back(channel, e); });
    }

    // The sequence a program uses: mask, flip-flop, mode, address, page, count, unmask.
    void program(int channel, uint32_t physical, uint16_t count, uint8_t mode) {
        const auto c = static_cast<uint16_t>(channel);
        // Bit 2 set masks the channel in the low two bits, so it cannot run with half-written
        // registers. The last write uses the same port without that bit to unmask it.
        bus.out(0x0A, static_cast<uint8_t>(0x04 | c));
        bus.out(0x0C, 0);
        bus.out(0x0B, static_cast<uint8_t>(mode | c));
        // Channel c has its address at port 2c and its count at 2c + 1, each written low byte
        // first. For 12345h the address port gets 45h then 23h, and the page port gets 01h.
        bus.out(static_cast<uint16_t>(2 * c), static_cast<uint8_t>(physical));
        bus.out(static_cast<uint16_t>(2 * c), static_cast<uint8_t>(physical >> 8));
        bus.out(Dma8237::pagePorts[c], static_cast<uint8_t>(physical >> 16));
        // The count register holds the number of transfers less one: 2 moves three bytes.
        bus.out(static_cast<uint16_t>(2 * c + 1), static_cast<uint8_t>(count));
        bus.out(static_cast<uint16_t>(2 * c + 1), static_cast<uint8_t>(count >> 8));
        bus.out(0x0A, static_cast<uint8_t>(c));
    }

    std::vector<uint8_t> drain(int channel, int limit = 100) {
        std::vector<uint8_t> got;
        uint8_t byte = 0;
        // The limit is tested first, so no byte is taken from the channel and then lost. It also
        // ends the loop for a reloading channel, which never refuses.
        while (static_cast<int>(got.size()) < limit && dma.readForDevice(channel, byte)) {
            got.push_back(byte);
        }
        return got;
    }
};

constexpr uint8_t singleRead = 0x48;  // single transfer, increment, memory to device

TEST(Dma8237, EachChannelTakesAddressCountAndPageThroughTheFlipFlop) {
    struct Case {
        int channel;
        uint16_t addressPort, countPort, pagePort;
    };
    // The page ports do not follow channel order, so they are listed here rather than computed.
    for (const Case c : {Case{0, 0x00, 0x01, 0x87}, Case{1, 0x02, 0x03, 0x83},
                         Case{2, 0x04, 0x05, 0x81}, Case{3, 0x06, 0x07, 0x82}}) {
        SCOPED_TRACE(c.channel);
        DmaRig rig;
        // A stray byte leaves the flip-flop on the high half until 0Ch clears it.
        rig.bus.out(c.addressPort, 0x99);
        rig.bus.out(0x0C, 0);
        rig.bus.out(c.addressPort, 0x45);
        rig.bus.out(c.addressPort, 0x23);
        rig.bus.out(c.pagePort, 0x01);
        rig.bus.out(c.countPort, 0x3F);
        rig.bus.out(c.countPort, 0x01);
        // The page supplies the bits above the 16-bit address: 01h and 2345h make 12345h.
        EXPECT_EQ(rig.dma.currentPhysical(c.channel), 0x12345u);
        EXPECT_EQ(rig.dma.currentCount(c.channel), 0x013F);
        rig.bus.out(0x0C, 0);
        EXPECT_EQ(rig.bus.in(c.addressPort), 0x45);
        EXPECT_EQ(rig.bus.in(c.addressPort), 0x23);
        EXPECT_EQ(rig.bus.in(c.countPort), 0x3F);
        EXPECT_EQ(rig.bus.in(c.countPort), 0x01);
        EXPECT_EQ(rig.bus.in(c.pagePort), 0x01);
    }
}

TEST(Dma8237, TransfersInOrderThenMasksItselfAtTerminalCount) {
    DmaRig rig;
    std::iota(rig.memory.begin() + 0x12345, rig.memory.begin() + 0x12345 + 8, uint8_t{1});
    rig.program(1, 0x12345, 2, singleRead);
    EXPECT_TRUE(rig.dma.ready(1));
    EXPECT_EQ(rig.drain(1), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(rig.dma.masked(1));
    // The low four bits are the terminal count flags, one per channel, so channel 1 shows as 02h.
    EXPECT_EQ(rig.bus.in(0x08) & 0x0F, 0x02);
    EXPECT_EQ(rig.bus.in(0x08) & 0x0F, 0x00) << "a status read clears the terminal count bits";
    // Programming the channel raises events too, so the two that matter are read from the end of
    // the list.
    ASSERT_GE(rig.events.size(), 3u);
    EXPECT_EQ(rig.events[rig.events.size() - 2], std::make_pair(1, Dma8237::Event::terminalCount));
    EXPECT_EQ(rig.events.back(), std::make_pair(1, Dma8237::Event::masked));
}

TEST(Dma8237, AutoInitialisationReloadsAndStaysUnmasked) {
    DmaRig rig;
    std::iota(rig.memory.begin() + 0x3000, rig.memory.begin() + 0x3000 + 8, uint8_t{10});
    rig.program(2, 0x3000, 1, singleRead | 0x10);
    // A count of 1 is a block of two bytes, so five reads pass the terminal count twice and stop
    // inside the third round.
    EXPECT_EQ(rig.drain(2, 5), (std::vector<uint8_t>{10, 11, 10, 11, 10}));
    EXPECT_FALSE(rig.dma.masked(2));
}

TEST(Dma8237, AddressWrapsInsideItsPage) {
    DmaRig rig;
    rig.memory[0x1FFFE] = 0xA1;
    rig.memory[0x1FFFF] = 0xA2;
    rig.memory[0x10000] = 0xA3;
    rig.memory[0x10001] = 0xA4;
    rig.memory[0x20000] = 0xEE;
    // Four bytes from 1FFFEh: the 16-bit address goes FFFE, FFFF, 0000, 0001 while the page stays
    // 1. The EEh at 20000h would appear if the carry reached the page.
    rig.program(1, 0x1FFFE, 3, singleRead);
    EXPECT_EQ(rig.drain(1), (std::vector<uint8_t>{0xA1, 0xA2, 0xA3, 0xA4}));
}

TEST(Dma8237, MaskedChannelsGiveNothing) {
    DmaRig rig;
    uint8_t byte = 0;
    EXPECT_FALSE(rig.dma.readForDevice(1, byte)) << "all channels start masked";
    rig.program(1, 0x5000, 9, singleRead);
    // Port 0Fh sets all four mask bits at once, and a write to 0Eh clears them all.
    rig.bus.out(0x0F, 0x0F);
    EXPECT_FALSE(rig.dma.readForDevice(1, byte));
    EXPECT_EQ(rig.bus.in(0x0F) & 0x0F, 0x0F);
    rig.bus.out(0x0E, 0);
    EXPECT_EQ(rig.bus.in(0x0F) & 0x0F, 0x00);
    EXPECT_TRUE(rig.dma.readForDevice(1, byte));
    rig.bus.out(0x08, 0x04);  // controller disabled
    EXPECT_FALSE(rig.dma.readForDevice(1, byte));
    rig.bus.out(0x0D, 0);  // master clear: enabled again, everything masked
    EXPECT_FALSE(rig.dma.readForDevice(1, byte));
    // Channel 1 with bit 2 clear, which unmasks that channel alone.
    rig.bus.out(0x0A, 0x01);
    EXPECT_TRUE(rig.dma.readForDevice(1, byte));
    // Programmed as 9, the count fell by one for each of the two successful reads. The refused
    // reads and the master clear left it alone.
    EXPECT_EQ(rig.dma.currentCount(1), 7) << "the count goes on where it was";
}

TEST(Dma8237, OtherTransferTypesCountButCarryNoData) {
    DmaRig rig;
    rig.memory[0x4000] = 0x12;
    rig.program(3, 0x4000, 0, 0x44);  // memory write (device to memory)
    uint8_t byte = 0;
    ASSERT_TRUE(rig.dma.readForDevice(3, byte));
    // The device gets FFh rather than the 12h in memory, and memory is not written. The single
    // transfer still reaches terminal count and masks the channel.
    EXPECT_EQ(byte, 0xFF);
    EXPECT_EQ(rig.memory[0x4000], 0x12);
    EXPECT_TRUE(rig.dma.masked(3));
}

}  // namespace
