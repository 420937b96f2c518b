// The program's frame against the same frame written as plainly as its rules read: the
// fan's ends from the formulas, and whole frames of the bundled models flown through
// changing poses, byte for byte.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>

#include "driver/program.h"
#include "driver/program_state.h"
#include "model/load_models.h"
#include "raster/frame_buffer.h"
#include "reference_frame/frame.h"
#include "scene/compose_frame.h"
#include "scene/fan_geometry.h"
#include "scene/flight_state.h"
#include "scene/projection.h"
#include "scene/scene_state.h"
#include "tests/support/test_machine.h"

namespace {

TEST(FanGeometry, EveryEndIsTheFormulas) {
    std::vector<int32_t> counters;
    // Every counter from -300 to 10000 is tried, negative ones included; the random ones below
    // spread over the whole 32-bit range.
    for (int32_t c = -300; c <= 10000; ++c) {
        counters.push_back(c);
    }
    std::mt19937 random(3);
    for (int n = 0; n < 1000; ++n) {
        counters.push_back(static_cast<int32_t>(random()));
    }
    // At these ends of the range, adding or subtracting even a small number can leave int32_t.
    for (const int32_t c : {INT32_MIN, INT32_MIN + 1, INT32_MAX - 1, INT32_MAX}) {
        counters.push_back(c);
    }
    scene::FanEnd ends[scene::fanLineCount];
    for (const int32_t counter : counters) {
        scene::fanEnds(counter, ends);
        for (int i = 0; i < scene::fanLineCount; ++i) {
            ASSERT_EQ(ends[i], scene::fanEndByFormula(counter, i))
                << "frame counter " << counter << ", line " << i;
        }
    }
}

TEST(ReferenceFrame, TheProgramsFramesAreTheSameBytes) {
    testing_support::TestMachine t;
    // The drive must be mapped before loadModels, whose path lies on C:.
    t.machine.files().mapDrive('C', testing_support::bundledData() / "c");
    scene::resetScene();
    model::loadModels("C:\\TaEdQuen\\");

    reference_frame::Scene plain;
    // Both sides carry their offset from frame to frame, so they have to start from the same one.
    driver::verticalOffset = plain.verticalOffset;
    raster::FrameBuffer program{};
    raster::FrameBuffer expected{};
    std::mt19937 random(11);
    std::uniform_real_distribution<double> turn(-9.0, 9.0);
    for (int frame = 1; frame <= 600; ++frame) {
        if (frame % 20 == 0) {  // steer, and now and then turn the globe fast
            scene::flightState.angleX += turn(random);
            scene::flightState.angleY += turn(random);
            scene::flightState.angleZ += turn(random);
            // Frame 20 gives 20 % 7 = 6 and a speed of 0.0006, frame 100 gives 0.05, and frame 140
            // gives 0, which stops the sp model.
            scene::flightState.speed = frame % 100 == 0 ? 0.05 : 0.0001 * (frame % 7);
            // The steered values are copied so that both sides use identical doubles. The sp
            // angles are not copied: each side has to arrive at them by itself.
            plain.state.angleX = scene::flightState.angleX;
            plain.state.angleY = scene::flightState.angleY;
            plain.state.angleZ = scene::flightState.angleZ;
            plain.state.speed = scene::flightState.speed;
        }
        // The buffer is reused, so the last frame's pixels are cleared before drawing.
        std::memset(program.pixels, 0, sizeof program.pixels);
        driver::drawFrame(program);

        reference_frame::runFrame(plain, model::shipEdges, model::spEdges, expected);
        // Checking the offset first tells a difference in carried state from one in drawing alone.
        // The test stops at the first differing frame, since later ones build on it.
        ASSERT_EQ(driver::verticalOffset, plain.verticalOffset) << "frame " << frame;
        ASSERT_EQ(std::memcmp(program.pixels, expected.pixels, sizeof program.pixels), 0)
            << "frame " << frame;
    }
}

}  // namespace
