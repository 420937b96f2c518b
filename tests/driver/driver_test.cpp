#include <gtest/gtest.h>

#include "config/settings.h"
#include "driver/flight_controls.h"
#include "driver/program.h"
#include "driver/program_exit.h"
#include "driver/program_state.h"
#include "scene/flight_state.h"
#include "scene/scene_state.h"
#include "scene/screen_points.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::TestMachine;

// The bundled drives, and keys waiting: one that the start-up pause takes and drops, two
// for the title sequence's waits.
void mapBundledDrives(pc::Machine& machine) {
    machine.files().mapDrive('C', testing_support::bundledData() / "c");
    machine.files().mapDrive('D', testing_support::bundledData() / "d");
    for (int key = 0; key < 3; ++key) {
        machine.keyboard().push(0x3920);
    }
}

TEST(Palette, StartUpLoadsBaseColoursAndTheGreenRamp) {
    TestMachine t;
    mapBundledDrives(t.machine);
    ASSERT_FALSE(t.run(driver::startUp)) << t.console.output;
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
        EXPECT_EQ(t.console.output,
                  std::string("Sound Blaster Init Error!\nContinue y/n ?") + (goesOn ? "\n" : ""));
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

namespace {

TEST(FrameLoop, VerticalOffsetFallsByOneRowAFrameToThirtyWhileTheHeadingPointsUp) {
    TestMachine t;
    mapBundledDrives(t.machine);
    ASSERT_FALSE(t.run(driver::startUp));
    for (int frame = 1; frame <= 40; ++frame) {
        driver::runFrame();
        ASSERT_LT(scene::shipPoints.entries[0].y, 0);
        EXPECT_EQ(driver::verticalOffset, std::max(60 - frame, 30)) << "frame " << frame;
        EXPECT_EQ(scene::frameCounter, frame);
    }
    EXPECT_EQ(t.machine.framesCopied(), 40u);
}

TEST(FlightKeys, EachScanCodeStepsTheFlightStateAsTheTableSays) {
    struct Case {
        uint8_t scanCode;
        scene::FlightState before;
        scene::FlightState after;
    };
    const scene::FlightState start{};
    auto with = [&](auto change) {
        scene::FlightState s = start;
        change(s);
        return s;
    };
    const Case cases[] = {
        {0x4E, start, with([](auto& s) { s.speed = 0.0001 + 0.00001; })},
        {0x4A, start, with([](auto& s) { s.speed = 0.0001 - 0.00001; })},
        {0x4E, with([](auto& s) { s.speed = 2.0; }), with([](auto& s) { s.speed = 2.0; })},
        {0x4E, with([](auto& s) { s.speed = 1.999995; }), with([](auto& s) { s.speed = 2.0; })},
        {0x4A, with([](auto& s) { s.speed = 0; }), with([](auto& s) { s.speed = 0; })},
        {0x2C, start, with([](auto& s) { s.angleY = 177.0; })},
        {0x2D, start, with([](auto& s) { s.angleY = 183.0; })},
        {0x48, start, with([](auto& s) { s.angleX = 122.0; })},
        {0x50, start, with([](auto& s) { s.angleX = 118.0; })},
        {0x4B, start, with([](auto& s) { s.angleZ = -87.0; })},
        {0x4D, start, with([](auto& s) { s.angleZ = -93.0; })},
        // Not in the table: the main keyboard's - and +, Shift+F10, no key.
        {0x0C, start, start},
        {0x0D, start, start},
        {0x5D, start, start},
        {0x00, start, start},
    };
    for (const Case& c : cases) {
        TestMachine t;
        scene::flightState = c.before;
        EXPECT_FALSE(t.run([&] { driver::applyFlightKey(c.scanCode); })) << int(c.scanCode);
        const scene::FlightState& s = scene::flightState;
        EXPECT_DOUBLE_EQ(s.speed, c.after.speed) << int(c.scanCode);
        EXPECT_EQ(s.angleX, c.after.angleX) << int(c.scanCode);
        EXPECT_EQ(s.angleY, c.after.angleY) << int(c.scanCode);
        EXPECT_EQ(s.angleZ, c.after.angleZ) << int(c.scanCode);
    }
}

// In double precision ten steps of 0.00001 leave about 1e-20 above zero, not below it;
// the next press lands below zero and is set to 0.
TEST(FlightKeys, KeypadMinusPressesFromTheStartSpeedReachZeroAndStayThere) {
    TestMachine t;
    scene::flightState = scene::FlightState{};
    for (int i = 0; i < 10; ++i) {
        driver::applyFlightKey(0x4A);
    }
    EXPECT_GE(scene::flightState.speed, 0.0);
    EXPECT_LT(scene::flightState.speed, 1e-15);
    driver::applyFlightKey(0x4A);
    EXPECT_EQ(scene::flightState.speed, 0.0);
    driver::applyFlightKey(0x4A);
    EXPECT_EQ(scene::flightState.speed, 0.0);
}

TEST(FlightKeys, UpOneHundredEightyTimesTurnsAngleXTo480WithoutReducingIt) {
    TestMachine t;
    scene::flightState = scene::FlightState{};
    for (int i = 0; i < 180; ++i) {
        driver::applyFlightKey(0x48);
    }
    EXPECT_EQ(scene::flightState.angleX, 480.0);
}

TEST(FlightKeys, F10EndsTheProgramInTextMode) {
    TestMachine t;
    driver::frameBuffer = nullptr;
    platform::biosSetVideoMode(0x13);
    EXPECT_EQ(t.run([] { driver::applyFlightKey(0x44); }), 0);
    EXPECT_EQ(t.machine.vga().mode(), 0x03);
}

}  // namespace
