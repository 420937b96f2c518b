// Rotation and projection of both models: worked examples, the exact rule on random
// entries, the truncation to 16 bits and the sp model's angles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string>

#include "model/edge_index.h"
#include "model/model_edges.h"
#include "scene/flight_state.h"
#include "scene/projection.h"
#include "scene/scene_state.h"
#include "scene/screen_points.h"

namespace {

using model::ModelPoint;
using scene::FlightState;
using scene::ScreenPoint;

std::string text(const ScreenPoint& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.depth) +
           ")";
}

// The lists filled by hand, indexed as the model reader indexes the lists it fills.
void indexLists() {
    // Tests call this again after they write entries and before projectScene, so that the index
    // describes the entries being projected.
    model::indexEdgeList(model::shipEdges, model::shipEdgeIndex);
    model::indexEdgeList(model::spEdges, model::spEdgeIndex);
}

// Every entry's y lies between the list's least and greatest y, which the frame's rows
// come from.
template <typename PointList>
void expectExtentHolds(const PointList& list, const std::string& name) {
    // Entry 0 is left out of the extent: in the ship list it holds the heading, which the tests
    // read apart from the model's own points.
    for (int i = 1; i < PointList::entryCount; ++i) {
        const int16_t y = scene::entryPoint(list, i).y;
        // A failed ASSERT returns from this helper only; the calling test carries on with its next
        // case or frame.
        ASSERT_TRUE(list.topY <= y && y <= list.bottomY)
            << name << " entry " << i << ": " << y << " outside " << list.topY << ".."
            << list.bottomY;
    }
}

class Projection : public testing::Test {
  protected:
    // The lists and the scene are globals shared by the tests, so each test starts from emptied
    // lists, indexes that match them, and a reset scene.
    void SetUp() override {
        model::shipEdges = model::ShipEdgeList{};
        model::spEdges = model::SpEdgeList{};
        indexLists();
        scene::resetScene();
    }
};

TEST_F(Projection, WorkedExamples) {
    struct Case {
        std::string name;
        double angleX;
        double angleY;
        double angleZ;
        ModelPoint point;
        ScreenPoint expected;
    };
    // With angleZ 90 the point (10, 0, 0) gets y = 10 * (0 - cX * sZ) = -10, while x is 10 * cos
    // 90°, a tiny remainder that truncates to 0. In keepsLow16Bits, 70000 - 65536 = 4464, -65537 +
    // 65536 = -1, and 32768 is one past the largest int16_t, so it becomes -32768.
    const Case cases[] = {
        {"identity", 0, 0, 0, {12.7, -3.2, 0.5}, {12, -3, 0}},
        {"truncatesTowardZero", 0, 0, 0, {0.9, -0.9, -1.5}, {0, 0, -1}},
        {"keepsLow16Bits", 0, 0, 0, {70000.5, -65537.2, 32768.0}, {4464, -1, -32768}},
        {"huge", 0, 0, 0, {1e300, -4294967303.5, std::ldexp(1.0, 40) + 3.0}, {0, -7, 3}},
        {"aboutZ", 0, 0, 90, {10, 0, 0}, {0, -10, 0}},
        {"aboutX", 90, 0, 0, {0, 10, 0}, {0, 0, -10}},
        {"aboutY", 0, 90, 0, {0, 0, 10}, {-10, 0, 0}},
    };
    for (const Case& c : cases) {
        scene::flightState.angleX = c.angleX;
        scene::flightState.angleY = c.angleY;
        scene::flightState.angleZ = c.angleZ;
        // Entry 1 is the first one free for a model point. The angles are assigned rather than
        // added to, so no case depends on the one before it.
        model::shipEdges.entries[1] = c.point;
        indexLists();
        scene::projectScene();
        EXPECT_EQ(scene::entryPoint(scene::shipPoints, 1), c.expected)
            << c.name << ": " << text(scene::entryPoint(scene::shipPoints, 1));
        // The extent has to cover the wrapped values as well, such as the y of -65537.2 that ends
        // up as -1.
        expectExtentHolds(scene::shipPoints, c.name);
    }
}

TEST(ScreenCoordinate, TruncatesAndWrapsAt16Bits) {
    struct Case {
        double value;
        int16_t expected;
    };
    // The result is the truncated value modulo 65536, read as signed, even beyond the int32_t
    // range, where a plain C++ cast is undefined. 2147483647.9 truncates to 0x7FFFFFFF, whose low
    // 16 bits are all ones, giving -1; -2147483653 is -(2^31 + 5) and leaves -5. Doubles as large
    // as 1e300 are multiples of 65536 and give 0, and infinities and NaN give 0 by rule.
    const Case cases[] = {
        {0.9, 0},
        {-0.9, 0},
        {-1.5, -1},
        {-0.0, 0},
        {32767.9, 32767},
        {32768.0, -32768},
        {-32769.0, 32767},
        {2147483647.9, -1},
        {2147483648.0, 0},
        {-2147483653.0, -5},
        {4294967303.0, 7},
        {-4294967303.5, -7},
        {std::ldexp(1.0, 60) + std::ldexp(1.0, 15), -32768},
        {1e300, 0},
        {-std::numeric_limits<double>::max(), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {-std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scene::toScreenCoordinate(c.value), c.expected) << c.value;
    }
}

// The rule with every product written out per point, as the reference for the hoisted one.
ModelPoint ruleR(double sX, double cX, double sY, double cY, double sZ, double cZ,
                 const ModelPoint& p) {
    // The parentheses are part of the rule: floating-point products and sums depend on grouping,
    // so sX * sY is formed before cZ joins it, and the x and y terms are added before the z term.
    return {
        (p.x * (cY * cZ) + p.y * (cY * sZ)) - p.z * sY,
        (p.x * ((sX * sY) * cZ - cX * sZ) + p.y * ((sX * sY) * sZ + cX * cZ)) + p.z * (sX * cY),
        (p.x * ((cX * sY) * cZ + sX * sZ) + p.y * ((cX * sY) * sZ - sX * cZ)) + p.z * (cX * cY)};
}

ScreenPoint truncated(const ModelPoint& p) {
    const auto low16 = [](double v) {
        // The cast to int32_t is defined only while the value fits. The random coordinates stay
        // within 400 per axis, so a rotated one stays below about 693 and fits even in 16 bits.
        return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(std::trunc(v))));
    };
    return {low16(p.x), low16(p.y), low16(p.z)};
}

// The coefficients formed once per frame rotate to the same bits as the rule written out
// per point; compared before truncation, where any change of grouping shows.
TEST(Rotation, HoistedProductsKeepTheRulesBits) {
    // The fixed seed repeats the same cases on every run with the same standard library.
    std::mt19937_64 random(2718);
    std::uniform_real_distribution<double> coordinate(-400.0, 400.0);
    // Radians up to 20 are more than three full turns either way, so angles outside one turn are
    // covered too.
    std::uniform_real_distribution<double> radians(-20.0, 20.0);
    for (int n = 0; n < 4000; ++n) {
        const double a = radians(random), b = radians(random), c = radians(random);
        const scene::Rotation r{std::sin(a), std::cos(a), std::sin(b),
                                std::cos(b), std::sin(c), std::cos(c)};
        const ModelPoint p{coordinate(random), coordinate(random), coordinate(random)};
        const ModelPoint hoisted = scene::rotatePoint(scene::rotationMatrix(r), p);
        const ModelPoint rule = ruleR(r.sX, r.cX, r.sY, r.cY, r.sZ, r.cZ, p);
        // Comparing bytes is stricter than ==, which would take 0.0 and -0.0 as equal.
        ASSERT_EQ(std::memcmp(&hoisted, &rule, sizeof rule), 0) << "case " << n;
    }
}

TEST_F(Projection, MatchesTheRuleOnRandomEntries) {
    std::mt19937_64 random(99);
    std::uniform_real_distribution<double> coordinate(-400.0, 400.0);
    std::uniform_real_distribution<double> degrees(-720.0, 720.0);
    const auto randomPoint = [&] {
        return ModelPoint{coordinate(random), coordinate(random), coordinate(random)};
    };
    // Filling starts at 1 in both lists, which keeps the heading in the ship's entry 0 and the
    // zero point in the sp model's.
    for (int i = 1; i < model::ShipEdgeList::entryCount; ++i) {
        model::shipEdges.entries[i] = randomPoint();
    }
    for (int i = 1; i < model::SpEdgeList::entryCount; ++i) {
        model::spEdges.entries[i] = randomPoint();
    }
    indexLists();
    constexpr double k = std::numbers::pi / 180.0;
    FlightState& state = scene::flightState;
    state.speed = 0.013;
    for (int frame = 0; frame < 4; ++frame) {
        state.angleX = degrees(random);
        state.angleY = degrees(random);
        state.angleZ = degrees(random);
        // projectScene advances spAngleX and spAngleZ, so the values they start the frame with
        // must be copied first.
        const FlightState before = state;
        scene::projectScene();

        const double a = before.angleX * k, b = before.angleY * k, c = before.angleZ * k;
        for (int i = 0; i < model::ShipEdgeList::entryCount; ++i) {
            const ScreenPoint expected =
                truncated(ruleR(std::sin(a), std::cos(a), std::sin(b), std::cos(b), std::sin(c),
                                std::cos(c), model::shipEdges.entries[i]));
            ASSERT_EQ(scene::entryPoint(scene::shipPoints, i), expected) << "ship entry " << i;
        }
        const ScreenPoint heading = scene::entryPoint(scene::shipPoints, 0);
        // The sp model turns by the heading after truncation, not by the exact rotated point. A
        // depth of -86 at speed 0.013 adds 1.118 to spAngleX. These angles are radians and go into
        // sin and cos without the factor k.
        const double spX = before.spAngleX - heading.depth * before.speed;
        const double spZ = before.spAngleZ + heading.x * before.speed;
        ASSERT_EQ(state.spAngleX, spX);
        ASSERT_EQ(state.spAngleZ, spZ);
        for (int i = 0; i < model::SpEdgeList::entryCount; ++i) {
            // The sp model has no turn about Y, hence sine 0 and cosine 1. It is drawn with the
            // angles already advanced in this frame.
            const ScreenPoint expected =
                truncated(ruleR(std::sin(spX), std::cos(spX), 0.0, 1.0, std::sin(spZ),
                                std::cos(spZ), model::spEdges.entries[i]));
            ASSERT_EQ(scene::entryPoint(scene::spPoints, i), expected) << "sp entry " << i;
        }
        // Within 16 bits the extent is exact.
        int16_t top = INT16_MAX, bottom = INT16_MIN;
        for (int i = 1; i < model::SpEdgeList::entryCount; ++i) {
            top = std::min(top, scene::entryPoint(scene::spPoints, i).y);
            bottom = std::max(bottom, scene::entryPoint(scene::spPoints, i).y);
        }
        EXPECT_EQ(scene::spPoints.topY, top);
        EXPECT_EQ(scene::spPoints.bottomY, bottom);
        expectExtentHolds(scene::shipPoints, "ship");
    }
}

TEST_F(Projection, StartPoseHeadsDownAndTurnsTheSpModel) {
    // The scene is not reset between frames, so the sp angle adds up.
    for (int frame = 1; frame <= 3; ++frame) {
        scene::projectScene();
        const ScreenPoint heading = scene::entryPoint(scene::shipPoints, 0);
        EXPECT_EQ(heading.x, 0);
        EXPECT_EQ(heading.depth, -86);
        // The exact value is about -50, and a rounding error toward zero makes it truncate to -49.
        EXPECT_TRUE(heading.y == -50 || heading.y == -49) << heading.y;
        // Each frame adds 86 times the speed, 0.0086, so the third reaches 0.0258. The tolerance
        // allows for rounding in the repeated sum.
        EXPECT_NEAR(scene::flightState.spAngleX, 0.0086 * frame, 1e-15);
        // The heading's x is 0, so nothing is ever added here and the comparison can be exact.
        EXPECT_EQ(scene::flightState.spAngleZ, 0.0);
    }
}

TEST_F(Projection, SpeedZeroFreezesTheSpModel) {
    FlightState& state = scene::flightState;
    state.speed = 0.0;
    state.spAngleX = 0.3;
    state.spAngleZ = -1.25;
    for (int frame = 0; frame < 10; ++frame) {
        // The ship keeps turning, so the heading changes from frame to frame; only the zero speed
        // keeps it from reaching the sp angles.
        state.angleX += 37.0;
        state.angleY -= 11.0;
        state.angleZ += 5.0;
        scene::projectScene();
        EXPECT_EQ(state.spAngleX, 0.3);
        EXPECT_EQ(state.spAngleZ, -1.25);
    }
}

TEST_F(Projection, UnfilledEntriesAndSpEntryZeroStayZero) {
    model::shipEdges.entries[1] = {30.0, 4.0, -7.0};
    model::spEdges.entries[1] = {-80.0, 120.0, 45.0};
    indexLists();
    scene::flightState.speed = 0.5;  // turns the sp model fast
    for (int frame = 0; frame < 20; ++frame) {
        scene::flightState.angleZ += 17.0;
        scene::projectScene();
        // A zero point rotates to 0.0 or -0.0 in each coordinate, and both truncate to 0 at
        // whatever angle.
        ASSERT_EQ(scene::entryPoint(scene::spPoints, 0), ScreenPoint{}) << "frame " << frame;
        for (int i = 2; i < model::ShipEdgeList::entryCount; ++i) {
            ASSERT_EQ(scene::entryPoint(scene::shipPoints, i), ScreenPoint{}) << "ship entry " << i;
        }
        for (int i = 2; i < model::SpEdgeList::entryCount; ++i) {
            ASSERT_EQ(scene::entryPoint(scene::spPoints, i), ScreenPoint{}) << "sp entry " << i;
        }
    }
}

TEST_F(Projection, AnglesAreUsedAsTheyGrow) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> coordinate(-300.0, 300.0);
    for (int i = 1; i < model::ShipEdgeList::entryCount; ++i) {
        model::shipEdges.entries[i] = {coordinate(random), coordinate(random), coordinate(random)};
    }
    indexLists();
    const auto project = [](double angleX) {
        // The reset gives both runs the same starting sp angles. The points are returned by value
        // because the next run overwrites shipPoints.
        scene::resetScene();
        scene::flightState.angleX = angleX;
        scene::projectScene();
        return scene::shipPoints;
    };
    const scene::ShipPointList at120 = project(120.0);
    // This has to be read before the second run, which resets the scene.
    const double spAngleXAt120 = scene::flightState.spAngleX;
    const scene::ShipPointList at480 = project(480.0);
    // 480 is 120 plus a full turn. The sines may differ in their last bits, but the heading's
    // depth truncates to the same integer, so the sp angle comes out exactly equal.
    EXPECT_EQ(scene::flightState.spAngleX, spAngleXAt120);
    // Entry 0's y sits on an integer (-50) and may fall either side of it.
    for (int i = 1; i < model::ShipEdgeList::entryCount; ++i) {
        ASSERT_EQ(scene::entryPoint(at480, i), scene::entryPoint(at120, i)) << "entry " << i;
    }
}

}  // namespace
