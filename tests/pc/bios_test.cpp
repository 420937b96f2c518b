/*
 * Checks how the BIOS's default interrupt handlers end hardware interrupts, how vectors are stored
 * in memory, and how the machine ends a program that waits for input in vain. An interrupt case
 * raises a line, lets the scheduler deliver it and compares the recorded port writes in order. The
 * handler reports through a counter shared by the cases, so it must be zeroed before each one.
 */
#include "platform/pc/bios.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/pc/sound_devices.h"
#include "tests/support/test_machine.h"

namespace {

using Trace = std::vector<pc::PortAccess>;

constexpr pc::PortAccess out(uint16_t port, uint8_t value) {
    return {pc::PortAccess::Direction::out, port, value};
}

int programHandlerCalls = 0;

// The program's IRQ 2 handler: ends the interrupt at the master, as the demo's does.
void programIrq2Handler() {
    ++programHandlerCalls;
    pc::currentMachine().ports().out(pc::PicPair::masterCommandPort, pc::PicPair::nonSpecificEoi);
}

// The BIOS's default handlers end an interrupt where it came from; IRQ 9's hands it on to
// IRQ 2's vector, whoever holds that.
TEST(Bios, DefaultHandlersEndTheInterruptAndIrq9IsHandedOnToIrq2) {
    const uint16_t master = pc::PicPair::masterCommandPort;
    const uint16_t slave = pc::PicPair::slaveCommandPort;
    const uint8_t eoi = pc::PicPair::nonSpecificEoi;
    struct Case {
        int irq;
        bool programOnIrq2;
        Trace ends;
        int programCalls;
    };
    // IRQ 9 leaves the same trace with and without the program's handler, because that handler
    // writes the master's end itself. Only the call count, 1 or 0, tells the two apart.
    const Case cases[] = {
        {9, false, {out(slave, eoi), out(master, eoi)}, 0},
        {9, true, {out(slave, eoi), out(master, eoi)}, 1},
        {10, false, {out(slave, eoi), out(master, eoi)}, 0},
        {10, true, {out(slave, eoi), out(master, eoi)}, 0},
        {5, false, {out(master, eoi)}, 0},
        {5, true, {out(master, eoi)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "IRQ " << c.irq << (c.programOnIrq2 ? ", program" : ""));
        testing_support::TestMachine t;
        pc::SoundDevices devices(t.machine, {.present = false});
        pc::PortBus& bus = t.machine.ports();
        // Zero in both mask registers lets every line through. This has to precede traceOn(), or
        // these two writes would show up in the compared trace.
        bus.out(pc::PicPair::masterDataPort, 0x00);
        bus.out(pc::PicPair::slaveDataPort, 0x00);
        if (c.programOnIrq2) {
            // The master's lines start at vector 0x08, so IRQ 2 is 0x08 + 2 = 0x0A.
            t.machine.bios().setVector(0x0A, t.machine.bios().codeAddress(&programIrq2Handler));
        }
        programHandlerCalls = 0;
        t.traceOn();
        devices.pic().setLine(c.irq, true);
        t.machine.scheduler().service();
        EXPECT_EQ(t.trace, c.ends);
        EXPECT_EQ(programHandlerCalls, c.programCalls);
        // A bit left in service would mean that an end command was missing or went to the wrong
        // controller.
        EXPECT_EQ(devices.pic().master().inService(), 0);
        EXPECT_EQ(devices.pic().slave().inService(), 0);
    }
}

TEST(Bios, VectorsLiveInTheTableAtTheStartOfMemory) {
    testing_support::TestMachine t;
    pc::Bios& bios = t.machine.bios();
    EXPECT_EQ(bios.vector(0x71).segment, pc::biosSegment);
    EXPECT_EQ(bios.vector(0x71).offset, 0xFF71);
    bios.setVector(0x0F, {0x1234, 0x5678});
    // Each entry takes four bytes, so vector 0x0F starts at 0x3C. The offset comes first and both
    // words are little-endian: 0x1234:0x5678 is stored as 78 56 34 12.
    const uint8_t* entry = t.machine.memory().at(4 * 0x0F);
    EXPECT_EQ((std::vector<uint8_t>(entry, entry + 4)),
              (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(bios.vector(0x0F).segment, 0x1234);
    EXPECT_EQ(bios.vector(0x0F).offset, 0x5678);
}

// A frontend that notes what the machine tells it when it ends the program itself.
class EndNoter : public pc::Frontend {
  public:
    void endRequested(pc::Machine&, std::string_view why) override { reasons.emplace_back(why); }
    std::vector<std::string> reasons;
};

TEST(Scheduler, AWaitForInputNothingWillGiveEndsTheProgramAndSaysWhy) {
    pc::MachineConfig config = testing_support::TestMachine::testConfig();
    // No key is queued and the noter types none, so the wait can end only through this limit of
    // two machine seconds.
    config.idleWithoutInputLimitNs = 2 * pc::nsPerSecond;
    testing_support::TestMachine t(config);
    EndNoter noter;
    t.machine.addFrontend(&noter);
    EXPECT_EQ(t.run([&] { t.machine.bios().readKey(); }), 0);
    EXPECT_EQ(noter.reasons, std::vector<std::string>{
                                 "the program waits for input that nothing will give; ending it"});
    EXPECT_NEAR(static_cast<double>(t.machine.now()), 2.0 * pc::nsPerSecond, 20.0 * pc::nsPerMs);
}

}  // namespace
