/*
 * Checks the generated ship and globe models at three levels: the files the tool writes against
 * the committed ones, the meshes' closedness and counts, and where their vertices land on a
 * 320-column screen. The placement tests repeat the projection arithmetic here, so they need no
 * machine and do not run the demo.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

#include "tests/support/test_machine.h"
#include "tools/models/bundled_models.h"

namespace {

using modelgen::MeshBuilder;
using modelgen::Vec3;

TEST(MakeModels, WritesTheCommittedModelFilesByteForByte) {
    testing_support::ScratchFolder folder;
    // The quotes keep a temporary path with spaces together as one shell argument.
    const std::string command =
        std::string(MAKE_MODELS_BINARY) + " '" + folder.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"ship.asc", "sp.asc"}) {
        const std::string committed =
            testing_support::readFile(testing_support::bundledData() / "c" / "TaEdQuen" / name);
        // readFile gives an empty string for a missing file, so without this check two missing
        // files would compare as equal.
        EXPECT_FALSE(committed.empty()) << name;
        // Comparing inside EXPECT_TRUE makes a mismatch print the short message in place of both
        // whole files.
        EXPECT_TRUE(committed == testing_support::readFile(folder.path() / name))
            << name << " differs: run make_models data/c/TaEdQuen and commit the result";
    }
}

TEST(BundledModels, AreClosedMeshesOfTheSizesTheDemoReads) {
    struct Case {
        const char* name;
        MeshBuilder::Result mesh;
        std::string text;
        std::size_t vertices;
        std::size_t faces;
        // An upper limit for the edge flags, not an exact count. For the globe, 224 triangles have
        // 336 edges; 98 diagonals stay unflagged and the other 238 count twice, giving 476.
        int maxFlags;
    };
    const Case cases[] = {
        {"ship", modelgen::buildShip(), modelgen::shipFileText(), 104, 204, 391},
        // Every edge but the quad diagonals, flagged in both its faces.
        {"sp", modelgen::buildGlobe(), modelgen::spFileText(), 114, 224, 476},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modelgen::checkClosed(c.mesh), "") << c.name;
        EXPECT_EQ(c.mesh.vertices.size(), c.vertices) << c.name;
        EXPECT_EQ(c.mesh.faces.size(), c.faces) << c.name;
        EXPECT_LE(modelgen::visibleFlagCount(c.mesh), c.maxFlags) << c.name;
        // A line ended by a bare line feed makes the two totals differ.
        const auto lineFeeds = std::count(c.text.begin(), c.text.end(), '\n');
        EXPECT_EQ(lineFeeds, std::count(c.text.begin(), c.text.end(), '\r')) << c.name;
        EXPECT_NE(c.text.find("\r\nVertex list:\r\n"), std::string::npos) << c.name;
        EXPECT_NE(c.text.find("\r\nFace list:\r\n"), std::string::npos) << c.name;
    }
    // The loop sets just an upper limit, so this also catches globe edges that lost their flag.
    EXPECT_EQ(modelgen::visibleFlagCount(modelgen::buildGlobe()), 476);
}

// Where the demo draws a ship vertex at its start pose (120, 180, -90 degrees): the
// rotation, then the truncation, after the reader's division by 5.
struct ScreenPoint {
    double x = 0.0;
    double y = 0.0;
};
// At these angles the matrix comes down to x = y/5 and y = -(0.5x + 0.866z)/5, so forward and up
// in the file both move up the screen. File point (0, 0, 100) gives -17.32, cut to -17, at column
// 160. The row is still without the driver's vertical offset.
ScreenPoint atStartPose(const Vec3& fileVertex) {
    const double k = std::numbers::pi / 180.0;
    const double sX = std::sin(120 * k), cX = std::cos(120 * k);
    const double sY = std::sin(180 * k), cY = std::cos(180 * k);
    const double sZ = std::sin(-90 * k), cZ = std::cos(-90 * k);
    const double x = fileVertex.x / 5, y = fileVertex.y / 5, z = fileVertex.z / 5;
    const double sx = (x * (cY * cZ) + y * (cY * sZ)) - z * sY;
    const double sy =
        (x * ((sX * sY) * cZ - cX * sZ) + y * ((sX * sY) * sZ + cX * cZ)) + z * (sX * cY);
    return {std::trunc(sx) + 160, std::trunc(sy)};
}

TEST(BundledModels, TheShipIsSeenFromBehindAndAboveAtTheStartPose) {
    const MeshBuilder::Result ship = modelgen::buildShip();
    const auto& v = ship.vertices;
    // Finds the vertex with the largest key; a negated coordinate therefore finds the smallest.
    // The mesh must not be empty, since the iterator is dereferenced unchecked.
    const auto extreme = [&](auto key) {
        return *std::max_element(v.begin(), v.end(),
                                 [&](const Vec3& a, const Vec3& b) { return key(a) < key(b); });
    };
    const Vec3 nose = extreme([](const Vec3& p) { return p.x; });
    const Vec3 tail = extreme([](const Vec3& p) { return -p.x; });
    const Vec3 finTip = extreme([](const Vec3& p) { return p.z; });
    const Vec3 rightTip = extreme([](const Vec3& p) { return p.y; });
    const Vec3 leftTip = extreme([](const Vec3& p) { return -p.y; });

    // Screen y grows downward: the nose and the fin point up the screen.
    EXPECT_LT(atStartPose(nose).y, atStartPose(tail).y);
    // Compared with the axis point at the same x, because x moves the row too and would hide the
    // effect of the fin's height.
    EXPECT_LT(atStartPose(finTip).y, atStartPose({finTip.x, 0, 0}).y);
    // Level wings, the right one on the right.
    EXPECT_EQ(atStartPose(rightTip).y, atStartPose(leftTip).y);
    EXPECT_GT(atStartPose(rightTip).x, 160);
    const double span = atStartPose(rightTip).x - atStartPose(leftTip).x;
    // Columns are whole numbers, so spans of 91 to 159 pass.
    EXPECT_GT(span, 320 / 3.0 - 16);
    EXPECT_LT(span, 320 / 2.0);
    // On screen (rows 1 to 199) wherever the driver keeps it (verticalOffset 30 to 70).
    for (const Vec3& p : v) {
        const ScreenPoint s = atStartPose(p);
        // Testing both ends of the offset range covers the values between: rows before the offset
        // must lie from -29 to 129.
        EXPECT_TRUE(s.x >= 0 && s.x < 320 && s.y + 30 >= 1 && s.y + 70 <= 199)
            << p.x << " " << p.y << " " << p.z;
    }
}

TEST(BundledModels, TheGlobeTurnsAboutTheXAxisBelowTheShip) {
    const MeshBuilder::Result globe = modelgen::buildGlobe();
    double radius = 0;
    for (const Vec3& p : globe.vertices) {
        radius = std::max(radius, std::hypot(p.x, p.y, p.z));
    }
    // The builder's first and last vertices must be the poles, lying on the x axis at the full
    // radius.
    EXPECT_NEAR(globe.vertices.front().x, radius, 1e-9);
    EXPECT_NEAR(globe.vertices.back().x, -radius, 1e-9);
    // Doubled and centred at row 300, its top is in the lower half of the screen.
    const double topRow = 300 - 2 * radius;
    // Together the two limits allow a radius from 75 to 100.
    EXPECT_GE(topRow, 100);
    EXPECT_LE(topRow, 150);
}

}  // namespace
