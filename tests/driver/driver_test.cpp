#include <gtest/gtest.h>

#include "config/settings.h"
#include "driver/program.h"
#include "driver/program_exit.h"
#include "driver/program_state.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::TestMachine;

void mapBundledDrives(pc::Machine& machine) {
    machine.files().mapDrive('C', testing_support::bundledData() / "c");
    machine.files().mapDrive('D', testing_support::bundledData() / "d");
}

TEST(Palette, StartUpLoadsBaseColoursAndTheGreenRamp) {
    TestMachine t;
    mapBundledDrives(t.machine);
    ASSERT_FALSE(t.run(driver::startUp));
    const auto& dac = t.machine.vga().dac();
    EXPECT_EQ(t.machine.vga().mode(), 0x13);
    EXPECT_EQ(dac[0], (pc::Rgb6{0, 0, 0}));
    EXPECT_EQ(dac[1], (pc::Rgb6{32, 0, 0}));
    EXPECT_EQ(dac[7], (pc::Rgb6{48, 48, 48}));
    EXPECT_EQ(dac[14], (pc::Rgb6{0, 63, 63}));
    for (int k = 16; k <= 204; ++k) {
        EXPECT_EQ(dac[k], (pc::Rgb6{0, static_cast<uint8_t>(1 + (k - 16) / 3), 0})) << k;
    }
    for (int k = 205; k <= 255; ++k) {
        EXPECT_EQ(dac[k], pc::standardVgaPalette()[k]) << k;
    }
}

TEST(StartUp, Mode13hRefusedEndsWithInitGraphError) {
    TestMachine t;
    mapBundledDrives(t.machine);
    t.machine.vga().refuseMode(0x13);
    EXPECT_EQ(t.run(driver::startUp), 0);
    EXPECT_TRUE(t.console.output.ends_with("Init Graph Error!\n")) << t.console.output;
    EXPECT_EQ(t.machine.vga().mode(), 0x03);
}

TEST(StartUp, NoRoomForTheFrameBufferIsARuntimeErrorBeforeAnythingElse) {
    TestMachine t;
    mapBundledDrives(t.machine);
    t.machine.heap().limitTo(1000);
    EXPECT_EQ(t.run(driver::startUp), 203);
    EXPECT_TRUE(t.console.output.starts_with("Runtime error 203 at ")) << t.console.output;
    EXPECT_EQ(t.console.output.find("SetupC"), std::string::npos);
}

TEST(StartUp, TheFrameBufferIsReleasedOnTheWayOut) {
    TestMachine t;
    mapBundledDrives(t.machine);
    const uint32_t freeBefore = t.machine.heap().freeBytes();
    EXPECT_EQ(t.run([] {
                  driver::startUp();
                  driver::exitProgram();
              }),
              0);
    EXPECT_EQ(t.machine.heap().freeBytes(), freeBefore);
    EXPECT_EQ(t.machine.vga().mode(), 0x03);
}

TEST(PollScanCode, TakesOneKeyAndGivesItsScanCode) {
    TestMachine t;
    EXPECT_EQ(driver::pollScanCode(), 0);
    t.machine.keyboard().push(0x4400);
    t.machine.keyboard().push(0x2C7A);
    EXPECT_EQ(driver::pollScanCode(), 0x44);
    EXPECT_EQ(driver::pollScanCode(), 0x2C);
    EXPECT_EQ(driver::pollScanCode(), 0);
}

TEST(AskContinue, GoesOnOnlyAfterExactlyYOry) {
    for (const char* reply : {"Y", "y", "n", "N", "yes", "Y ", " y", ""}) {
        TestMachine t;
        t.console.input = {reply};
        const auto status = t.run([] { driver::askContinue("Sound Blaster Init Error!"); });
        const bool goesOn = std::string_view(reply) == "Y" || std::string_view(reply) == "y";
        EXPECT_EQ(status.has_value(), !goesOn) << '"' << reply << '"';
        if (status) {
            EXPECT_EQ(*status, 0);
        }
        EXPECT_EQ(t.console.output, std::string("Sound Blaster Init Error!\nContinue y/n ?") +
                                        (goesOn ? "\n" : ""));
    }
}

TEST(FatalExit, WritesAnEmptyLineAndTheMessageInTextMode) {
    TestMachine t;
    platform::biosSetVideoMode(0x13);
    EXPECT_EQ(t.run([] { driver::fatalExit("SetupC.ini Error!"); }), 0);
    EXPECT_EQ(t.console.output, "\nSetupC.ini Error!\n");
    EXPECT_EQ(t.machine.vga().mode(), 0x03);
}

}  // namespace
