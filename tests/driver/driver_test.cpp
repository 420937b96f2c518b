#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "config/settings.h"
#include "driver/flight_controls.h"
#include "driver/key_poll.h"
#include "driver/program.h"
#include "driver/program_exit.h"
#include "driver/program_state.h"
#include "model/edge_index.h"
#include "model/model_edges.h"
#include "platform/pc/sound_devices.h"
#include "reference_frame/frame.h"
#include "scene/flight_state.h"
#include "scene/scene_state.h"
#include "scene/screen_points.h"
#include "sound/playback.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::TestMachine;

// The bundled drives, and keys waiting: one that the start-up pause takes and drops, two
// for the title sequence's waits.
void mapBundledDrives(pc::Machine& machine) {
    machine.files().mapDrive('C', testing_support::bundledData() / "c");
    machine.files().mapDrive('D', testing_support::bundledData() / "d");
    for (int key = 0; key < 3; ++key) {
        // The high byte is the scan code (0x39, the space bar) and the low byte the ASCII code
        // (0x20), as the BIOS keyboard service gives them.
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
    // The division is of integers, so each green level fills three entries: 16 to 18 give 1, 19
    // gives 2, and 204 gives 1 + 188 / 3 = 63, the most a 6-bit colour holds.
    for (int k = 16; k <= 204; ++k) {
        EXPECT_EQ(dac[k], (pc::Rgb6{0, static_cast<uint8_t>(1 + (k - 16) / 3), 0})) << k;
    }
    // Entries past the ramp must keep the colours that the VGA's standard palette gives them.
    for (int k = 205; k <= 255; ++k) {
        EXPECT_EQ(dac[k], pc::standardVgaPalette()[k]) << k;
    }
}

TEST(StartUp, Mode13hRefusedEndsWithInitGraphError) {
    TestMachine t;
    mapBundledDrives(t.machine);
    t.machine.vga().refuseMode(0x13);
    // A refused mode is not a runtime error: the program writes its message and ends with status
    // 0, so only the output tells it from a normal end.
    EXPECT_EQ(t.run(driver::startUp), 0);
    EXPECT_TRUE(t.console.output.ends_with("Init Graph Error!\n")) << t.console.output;
    EXPECT_EQ(t.machine.vga().mode(), 0x03);
}

TEST(StartUp, NoRoomForTheFrameBufferIsARuntimeErrorBeforeAnythingElse) {
    TestMachine t;
    mapBundledDrives(t.machine);
    // A 320x200 frame buffer of one byte a pixel takes 64000 bytes, so 1000 cannot hold it. The
    // limit must be set before startUp, which makes the allocation.
    t.machine.heap().limitTo(1000);
    EXPECT_EQ(t.run(driver::startUp), 203);
    EXPECT_TRUE(t.console.output.starts_with("Runtime error 203 at ")) << t.console.output;
    // No message may name the settings file, since the allocation has to fail before start-up gets
    // that far.
    EXPECT_EQ(t.console.output.find("SetupC"), std::string::npos);
}

TEST(StartUp, TheFrameBufferIsReleasedOnTheWayOut) {
    TestMachine t;
    mapBundledDrives(t.machine);
    const uint32_t freeBefore = t.machine.heap().freeBytes();
    // Both calls share one run because exitProgram does not return; the 0 is the status it ends
    // with.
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
    // One key has a zero low byte and the other an ASCII code, to show that only the high byte is
    // given. Each call takes one key, oldest first, and 0 means that none waits.
    t.machine.keyboard().push(0x4400);
    t.machine.keyboard().push(0x2C7A);
    EXPECT_EQ(driver::pollScanCode(), 0x44);
    EXPECT_EQ(driver::pollScanCode(), 0x2C);
    EXPECT_EQ(driver::pollScanCode(), 0);
}

TEST(AskContinue, GoesOnOnlyAfterExactlyYOry) {
    // The whole line is compared, so a longer word, a blank on either side or an empty line counts
    // as a refusal.
    for (const char* reply : {"Y", "y", "n", "N", "yes", "Y ", " y", ""}) {
        TestMachine t;
        t.console.input = {reply};
        const auto status = t.run([] { driver::askContinue("Sound Blaster Init Error!"); });
        const bool goesOn = std::string_view(reply) == "Y" || std::string_view(reply) == "y";
        EXPECT_EQ(status.has_value(), !goesOn) << '"' << reply << '"';
        if (status) {
            EXPECT_EQ(*status, 0);
        }
        // An accepted reply adds a line end after the prompt; a refused one leaves the output at
        // the question mark.
        EXPECT_EQ(t.console.output,
                  std::string("Sound Blaster Init Error!\nContinue y/n ?") + (goesOn ? "\n" : ""));
    }
}

TEST(FatalExit, WritesAnEmptyLineAndTheMessageInTextMode) {
    TestMachine t;
    // Starting in the graphics mode makes the text mode checked below the work of fatalExit and
    // not the state the machine began in.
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
        ASSERT_LT(scene::shipPoints.reference.y, 0);
        EXPECT_EQ(driver::verticalOffset, std::max(60 - frame, 30)) << "frame " << frame;
        EXPECT_EQ(scene::frameCounter, frame);
    }
    EXPECT_EQ(t.machine.framesCopied(), 40u);
}

TEST(FrameLoop, VerticalOffsetRisesByOneRowAFrameToSeventyWhileTheHeadingIsLevelOrDown) {
    struct Case {
        double angleZ;
        int16_t headingY;  // the projected heading probe's y
    };
    // With angleX and angleY 0 the probe (100, 0, 0) turns by -angleZ about the z axis.
    for (const Case& c : {Case{0.0, 0}, Case{-90.0, 100}}) {
        SCOPED_TRACE(c.headingY);
        TestMachine t;
        mapBundledDrives(t.machine);
        ASSERT_FALSE(t.run(driver::startUp));
        scene::flightState.angleX = 0;
        scene::flightState.angleY = 0;
        scene::flightState.angleZ = c.angleZ;
        for (int frame = 1; frame <= 15; ++frame) {
            driver::runFrame();
            ASSERT_EQ(scene::shipPoints.reference.y, c.headingY);
            EXPECT_EQ(driver::verticalOffset, std::min(60 + frame, 70)) << "frame " << frame;
        }
    }
}

// The loop clears and copies only the rows that its frames draw in: the frame buffer and
// video memory must still hold each whole frame, as the rules draw it on a cleared frame,
// while keys steer the ship about the frame, the globe turns slowly, fast and not at all, and
// the fan turns.
TEST(FrameLoop, EachCopyLeavesVideoMemoryHoldingTheWholeFrame) {
    TestMachine t;
    mapBundledDrives(t.machine);
    ASSERT_FALSE(t.run(driver::startUp));
    const uint8_t* video = t.machine.memory().at(0xA0000);
    reference_frame::Scene plain;
    raster::FrameBuffer expected{};
    // Up, Down, Left, Right, Z, X, keypad + and -.
    const uint16_t keys[] = {0x4800, 0x5000, 0x4B00, 0x4D00, 0x2C7A, 0x2D78, 0x4E2B, 0x4A2D};
    const double speeds[] = {0.0001, 0.05, 0.0, 2.0, 0.003};
    std::mt19937 random(29);
    for (int frame = 1; frame <= 1500; ++frame) {
        scene::FlightState& state = scene::flightState;
        if (random() % 3 == 0) {
            t.machine.keyboard().push(keys[random() % std::size(keys)]);
        }
        if (frame % 150 == 0) {  // a sudden turn, and another speed
            state.angleX += static_cast<double>(random() % 90);
            state.angleZ -= static_cast<double>(random() % 90);
            state.speed = speeds[(frame / 150) % std::size(speeds)];
        }
        ASSERT_FALSE(t.run(driver::runFrame));
        plain.state.angleX = state.angleX;
        plain.state.angleY = state.angleY;
        plain.state.angleZ = state.angleZ;
        plain.state.speed = state.speed;
        reference_frame::runFrame(plain, model::shipEdges, model::spEdges, expected);
        ASSERT_EQ(std::memcmp(driver::frameBuffer->pixels, expected.pixels, raster::frameBytes), 0)
            << "frame buffer, frame " << frame;
        ASSERT_EQ(std::memcmp(video, expected.pixels, raster::frameBytes), 0)
            << "video memory, frame " << frame;
    }
    EXPECT_EQ(t.machine.framesCopied(), 1500u);
}

// What the frame carries over from the frame before (the ship's projection while its angles
// stay, its pixels while its points stay, moved with its row) must never outlast what it was
// made from: the frames, in the frame buffer and in video memory, are the reference
// frames through a flight steered in every frame, every sixth, not at all and at random,
// turned over so that the ship sinks or rises 40 rows with its points unchanged, a scene
// started again, and the ship's model changed under unchanged angles and indexed anew,
// four times as large, so that its lines run off the frame's top and bottom as it moves.
TEST(FrameLoop, WhatCarriesOverNeverOutlastsWhatItWasMadeFrom) {
    TestMachine t;
    mapBundledDrives(t.machine);
    ASSERT_FALSE(t.run(driver::startUp));
    const uint8_t* video = t.machine.memory().at(0xA0000);
    const model::ShipEdgeList bundledShip = model::shipEdges;
    enum class Event { none, turnOver, resetScene, largeShip, bundledShipAgain };
    struct Phase {
        int frames;
        int steerEvery;  // 0: never, -1: at random
        Event before = Event::none;
    };
    const Phase phases[] = {
        {150, 1},
        {150, 6},
        {100, 0, Event::turnOver},
        {150, 1, Event::resetScene},
        {150, -1, Event::largeShip},
        {100, 0, Event::turnOver},
        {100, 6, Event::turnOver},
        {100, 0, Event::turnOver},
        {150, 1},
        {150, -1, Event::bundledShipAgain},
        {100, 6, Event::turnOver},
    };
    // Up, Down, Left, Right, Z, X.
    const uint16_t keys[] = {0x4800, 0x5000, 0x4B00, 0x4D00, 0x2C7A, 0x2D78};
    auto plain = std::make_unique<reference_frame::Scene>();
    raster::FrameBuffer expected{};
    std::mt19937 random(37);
    int frame = 0;
    int rowsMovedOffTheEdge = 0;
    for (const Phase& phase : phases) {
        if (phase.before == Event::turnOver) {
            scene::flightState.angleX += 180.0;
        } else if (phase.before == Event::resetScene) {
            scene::resetScene();
            driver::verticalOffset = 60;
            plain = std::make_unique<reference_frame::Scene>();
        } else if (phase.before != Event::none) {
            model::shipEdges = bundledShip;
            if (phase.before == Event::largeShip) {
                for (int i = 1; i < model::ShipEdgeList::entryCount; ++i) {
                    model::ModelPoint& point = model::shipEdges.entries[i];
                    point = {4.0 * point.x, 4.0 * point.y, 4.0 * point.z};
                }
            }
            model::indexEdgeList(model::shipEdges, model::shipEdgeIndex);
        }
        for (int n = 1; n <= phase.frames; ++n) {
            ++frame;
            const bool steer = phase.steerEvery == -1
                                   ? random() % 3 == 0
                                   : phase.steerEvery != 0 && n % phase.steerEvery == 0;
            if (steer) {
                t.machine.keyboard().push(keys[random() % std::size(keys)]);
            }
            const int16_t offset = driver::verticalOffset;
            ASSERT_FALSE(t.run(driver::runFrame));
            const scene::FlightState& state = scene::flightState;
            plain->state.angleX = state.angleX;
            plain->state.angleY = state.angleY;
            plain->state.angleZ = state.angleZ;
            plain->state.speed = state.speed;
            reference_frame::runFrame(*plain, model::shipEdges, model::spEdges, expected);
            ASSERT_EQ(std::memcmp(driver::frameBuffer->pixels, expected.pixels, raster::frameBytes),
                      0)
                << "frame buffer, frame " << frame;
            ASSERT_EQ(std::memcmp(video, expected.pixels, raster::frameBytes), 0)
                << "video memory, frame " << frame;
            const int top = scene::shipPoints.topY + driver::verticalOffset;
            const int bottom = scene::shipPoints.bottomY + driver::verticalOffset;
            const bool offTheEdge = top < 0 || bottom >= raster::frameHeight;
            rowsMovedOffTheEdge += offTheEdge && !steer && driver::verticalOffset != offset ? 1 : 0;
        }
    }
    model::shipEdges = bundledShip;
    model::indexEdgeList(model::shipEdges, model::shipEdgeIndex);
    // The flight reached what it is meant to show.
    EXPECT_GT(rowsMovedOffTheEdge, 50);
}

TEST(FlightKeys, EachScanCodeStepsTheFlightStateAsTheTableSays) {
    // The fields a key may change, then the sp model's two angles, which no key changes.
    struct Fields {
        double speed, angleX, angleY, angleZ, spAngleX, spAngleZ;
    };
    const Fields start{0.0001, 120.0, 180.0, -90.0, 0.25, -0.5};
    struct Case {
        const char* key;
        uint8_t scanCode;
        Fields before;
        Fields after;
    };
    // Speed moves in steps of 0.00001 and is held between 0 and 2, so 1.999995 ends at 2.0 and not
    // at 2.000005. Z and X turn angleY by 3, Up and Down angleX by 2, Left and Right angleZ by 3.
    // F10 with a modifier has scan codes of its own, so it must not act as plain F10 (0x44).
    const Case cases[] = {
        {"keypad +", 0x4E, start, {0.00011, 120.0, 180.0, -90.0, 0.25, -0.5}},
        {"keypad -", 0x4A, start, {0.00009, 120.0, 180.0, -90.0, 0.25, -0.5}},
        {"keypad + at 2", 0x4E, {2.0, 0, 0, 0, 0, 0}, {2.0, 0, 0, 0, 0, 0}},
        {"keypad + past 2", 0x4E, {1.999995, 0, 0, 0, 0, 0}, {2.0, 0, 0, 0, 0, 0}},
        {"keypad - at 0", 0x4A, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"Z", 0x2C, start, {0.0001, 120.0, 177.0, -90.0, 0.25, -0.5}},
        {"X", 0x2D, start, {0.0001, 120.0, 183.0, -90.0, 0.25, -0.5}},
        {"Up", 0x48, start, {0.0001, 122.0, 180.0, -90.0, 0.25, -0.5}},
        {"Down", 0x50, start, {0.0001, 118.0, 180.0, -90.0, 0.25, -0.5}},
        {"Left", 0x4B, start, {0.0001, 120.0, 180.0, -87.0, 0.25, -0.5}},
        {"Right", 0x4D, start, {0.0001, 120.0, 180.0, -93.0, 0.25, -0.5}},
        // Not in the table: they change nothing and do not end the program.
        {"main keyboard -", 0x0C, start, start},
        {"main keyboard +", 0x0D, start, start},
        {"Shift+F10", 0x5D, start, start},
        {"Ctrl+F10", 0x67, start, start},
        {"Alt+F10", 0x71, start, start},
        {"no key", 0x00, start, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TestMachine t;
        const Fields& b = c.before;
        scene::flightState = {b.speed, b.angleX, b.angleY, b.angleZ, b.spAngleX, b.spAngleZ};
        // No value means that applyFlightKey returned, so none of these keys ended the program.
        EXPECT_FALSE(t.run([&] { driver::applyFlightKey(c.scanCode); }));
        const scene::FlightState& s = scene::flightState;
        const Fields& a = c.after;
        // Speed steps are not exact in binary, so a few units of rounding are allowed; the angles
        // here and their steps are exact and are compared as such.
        EXPECT_DOUBLE_EQ(s.speed, a.speed);
        EXPECT_EQ(s.angleX, a.angleX);
        EXPECT_EQ(s.angleY, a.angleY);
        EXPECT_EQ(s.angleZ, a.angleZ);
        EXPECT_EQ(s.spAngleX, a.spAngleX);
        EXPECT_EQ(s.spAngleZ, a.spAngleZ);
    }
}

// From the start speed ten presses of keypad - reach 0 up to rounding; the speed never
// goes below 0 and stays there.
TEST(FlightKeys, KeypadMinusPressesFromTheStartSpeedReachZeroAndStayThere) {
    TestMachine t;
    scene::flightState = scene::FlightState{};
    // 0 stands for not reached yet, which is free to use because presses count from 1.
    int reachedZeroAt = 0;
    for (int press = 1; press <= 20; ++press) {
        const double before = scene::flightState.speed;
        driver::applyFlightKey(0x4A);
        const double speed = scene::flightState.speed;
        EXPECT_GE(speed, 0.0) << "press " << press;
        EXPECT_LE(speed, before) << "press " << press;
        if (speed == 0.0 && reachedZeroAt == 0) {
            reachedZeroAt = press;
        }
        if (reachedZeroAt != 0) {
            EXPECT_EQ(speed, 0.0) << "press " << press;
        }
    }
    EXPECT_GE(reachedZeroAt, 10);
    EXPECT_LE(reachedZeroAt, 11) << "ten steps, and one more when rounding leaves a rest";
}

TEST(FlightKeys, UpOneHundredEightyTimesTurnsAngleXTo480WithoutReducingIt) {
    TestMachine t;
    scene::flightState = scene::FlightState{};
    for (int i = 0; i < 180; ++i) {
        driver::applyFlightKey(0x48);
    }
    // 120 at the start plus 180 steps of 2 gives 480; an angle brought back below 360 would read
    // 120.
    EXPECT_EQ(scene::flightState.angleX, 480.0);
}

// Also while the music plays: the way out stops it.
TEST(FlightKeys, F10EndsTheProgramInTextMode) {
    TestMachine t;
    // The sound devices must be on the machine before startUp, or no music would be playing for
    // F10 to stop.
    pc::SoundDevices devices(t.machine);
    mapBundledDrives(t.machine);
    const uint32_t freeAtStart = t.machine.heap().freeBytes();
    // Interrupt 0x0F is where the PC's IRQ 7 arrives. Its vector is noted before start-up, as is
    // the free heap, so that the end can be held against the untouched machine.
    const platform::FarPtr biosVector = t.machine.bios().vector(0x0F);
    ASSERT_FALSE(t.run(driver::startUp)) << t.console.output;
    ASSERT_TRUE(sound::playback.running) << "the music plays into the frame loop";
    // Tracing starts only after start-up, so port writes made while the sound was being set up are
    // not counted below.
    t.traceOn();
    t.machine.keyboard().push(0x4400);
    EXPECT_EQ(t.run(driver::runFrame), 0);
    EXPECT_EQ(t.machine.vga().mode(), 0x03);
    EXPECT_TRUE(sound::playbackStopped);
    EXPECT_FALSE(sound::playback.running);
    int speakerOff = 0;
    for (const pc::PortAccess& a : t.trace) {
        // On a Sound Blaster at base 0x220, port 0x22C takes the DSP's commands, and 0xD3 turns
        // the speaker off. The way out must send it exactly once.
        speakerOff +=
            a.direction == pc::PortAccess::Direction::out && a.port == 0x22C && a.value == 0xD3;
    }
    EXPECT_EQ(speakerOff, 1);
    EXPECT_EQ(t.machine.bios().vector(0x0F).segment, biosVector.segment);
    EXPECT_EQ(t.machine.bios().vector(0x0F).offset, biosVector.offset);
    EXPECT_EQ(t.machine.files().openCount(), 0);
    EXPECT_EQ(t.machine.heap().freeBytes(), freeAtStart);
}

}  // namespace
