/*
 * Checks the model loader by comparing what it leaves in the ship and sp edge lists with edges
 * worked out again from the generated meshes. Both lists are global, so a test first overwrites
 * them with a marker point, then runs the loader inside a test machine with a folder mapped as a
 * drive. expectFilledWith then compares the loaded points and looks for the marker on both sides
 * of them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/load_models.h"
#include "model/model_edges.h"
#include "tests/support/test_machine.h"
#include "tools/models/bundled_models.h"

namespace {

using model::ModelPoint;
using testing_support::bundledData;
using testing_support::ScratchFolder;
using testing_support::TestMachine;

constexpr ModelPoint untouched{7.0, -7.0, 7.5};

void markAllUntouched() {
    for (ModelPoint& p : model::shipEdges.entries)
        p = untouched;
    for (ModelPoint& p : model::spEdges.entries)
        p = untouched;
}

// What the reader should make of a generated mesh: its flagged edges, scaled.
std::vector<ModelPoint> flaggedEdges(const modelgen::MeshBuilder::Result& mesh, double scale) {
    // Edge j joins corners j and j + 1, and the repeated 0 closes the triangle: j = 2 gives
    // corners 2 and 0. A visible edge therefore adds two points, start before end.
    constexpr int cornerTable[4] = {0, 1, 2, 0};
    std::vector<ModelPoint> edges;
    for (const modelgen::Face& face : mesh.faces) {
        for (int j = 0; j < 3; ++j) {
            if (!face.visible[j])
                continue;
            for (const int corner : {cornerTable[j], cornerTable[j + 1]}) {
                const modelgen::Vec3& v = mesh.vertices[face.corners[corner]];
                edges.push_back({v.x * scale, v.y * scale, v.z * scale});
            }
        }
    }
    return edges;
}

template <typename List>
void expectFilledWith(const List& list, const std::vector<ModelPoint>& expected, const char* what) {
    ASSERT_LT(expected.size(), static_cast<std::size_t>(List::entryCount)) << what;
    // The files hold four decimals.
    const double tolerance = 1e-4;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Loaded points begin at entry 1, so expected[0] is compared with entries[1]. A fatal
        // assertion here leaves this helper but not the test that called it.
        const ModelPoint& p = list.entries[i + 1];
        ASSERT_TRUE(std::abs(p.x - expected[i].x) < tolerance &&
                    std::abs(p.y - expected[i].y) < tolerance &&
                    std::abs(p.z - expected[i].z) < tolerance)
            << what << " entry " << i + 1;
    }
    // Entry 0 and the entry just past the last point must still hold the marker, which shows that
    // the loader wrote neither too early nor too many.
    EXPECT_EQ(list.entries[0].x, untouched.x) << what;
    EXPECT_EQ(list.entries[expected.size() + 1].x, untouched.x) << what;
}

TEST(LoadModels, ReadsTheBundledShipAndSpModel) {
    TestMachine t;
    t.machine.files().mapDrive('C', bundledData() / "c");
    markAllUntouched();
    const auto status = t.run([] { model::loadModels("C:\\TaEdQuen\\"); });
    // No status means the loader returned; a loader that ends the program gives a status, as the
    // missing-file test below shows with 0.
    ASSERT_EQ(status, std::nullopt) << t.console.output;
    expectFilledWith(model::shipEdges, flaggedEdges(modelgen::buildShip(), 1.0 / 5.0), "ship");
    expectFilledWith(model::spEdges, flaggedEdges(modelgen::buildGlobe(), 2.0), "sp");
    EXPECT_EQ(t.machine.files().openCount(), 0);
}

TEST(LoadModels, ReadsTheShipFirstAndStopsAtAMissingSpModel) {
    TestMachine t;
    ScratchFolder folder;
    // Binary mode carries the line ends over unchanged, which matters because the loader tells CR
    // LF from LF alone.
    std::ifstream ship(bundledData() / "c" / "TaEdQuen" / "ship.asc", std::ios::binary);
    std::ostringstream shipText;
    shipText << ship.rdbuf();
    // With ship.asc as the sole file, the error can name sp.asc only if the ship was found first.
    // The folder is lower case here and upper case in the path given to the loader, so the lookup
    // must ignore case.
    folder.write("models/ship.asc", shipText.str());
    t.machine.files().mapDrive('D', folder.path());
    markAllUntouched();
    const auto status = t.run([] { model::loadModels("D:\\MODELS\\"); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(t.console.output, "\nCRITCAL ERROR. File D:\\MODELS\\sp.asc not found.\n");
    expectFilledWith(model::shipEdges, flaggedEdges(modelgen::buildShip(), 1.0 / 5.0), "ship");
}

}  // namespace
