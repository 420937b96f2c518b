// A model read with every edge listed twice, once each way, flies through the same frames as
// the model with each edge listed once, and both are the frames that draw every edge slot in
// turn (the reference frame).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "driver/program.h"
#include "driver/program_state.h"
#include "model/asc_reader.h"
#include "model/edge_index.h"
#include "model/model_edges.h"
#include "raster/frame_buffer.h"
#include "reference_frame/frame.h"
#include "scene/compose_frame.h"
#include "scene/flight_state.h"
#include "scene/projection.h"
#include "scene/scene_state.h"
#include "tests/support/test_machine.h"

namespace {

using Edge = std::pair<int, int>;  // two vertex numbers

struct Model {
    std::vector<std::string> vertexLines;
    std::vector<Edge> edges;
};

// Random vertices around the origin, one of them twice under two numbers, and edges between
// them: among them an edge from a vertex to itself, one between the two numbers of the same
// vertex, and axis-parallel ones.
Model randomModel() {
    Model model;
    std::mt19937 random(17);
    std::uniform_int_distribution<int> coordinate(-3000, 3000);  // tenths
    std::vector<std::string> axes;
    for (int v = 0; v < 60; ++v) {
        std::string line;
        for (const char* axis : {"X:", "Y:", "Z:"}) {
            line += std::string(" ") + axis + std::to_string(coordinate(random) / 10.0);
        }
        axes.push_back(line);
    }
    axes.push_back(axes[0]);  // vertex 60 is vertex 0 again
    axes.push_back(" X:40.0 Y:0.0 Z:0.0");
    axes.push_back(" X:40.0 Y:120.0 Z:0.0");
    axes.push_back(" X:-90.0 Y:120.0 Z:0.0");
    for (std::size_t v = 0; v < axes.size(); ++v) {
        model.vertexLines.push_back("Vertex " + std::to_string(v) + ":" + axes[v]);
    }
    std::uniform_int_distribution<int> vertex(0, 59);
    while (model.edges.size() < 140) {
        const Edge edge{vertex(random), vertex(random)};
        const bool known = std::any_of(model.edges.begin(), model.edges.end(), [&](const Edge& e) {
            return e == edge || e == Edge{edge.second, edge.first};
        });
        if (!known && edge.first != edge.second) {
            model.edges.push_back(edge);
        }
    }
    model.edges.insert(model.edges.end(), {{7, 7}, {0, 60}, {61, 62}, {62, 63}});
    return model;
}

// A file with one face per listed edge (its edge AB visible, the others hidden).
std::string ascFile(const Model& model, const std::vector<Edge>& listed) {
    std::string text =
        "Named object: \"m\"\r\nTri-mesh, Vertices: " + std::to_string(model.vertexLines.size()) +
        "\r\nVertex list:\r\n";
    for (const std::string& line : model.vertexLines) {
        text += line + "\r\n";
    }
    text += "Face list:\r\n";
    for (std::size_t f = 0; f < listed.size(); ++f) {
        text += "Face " + std::to_string(f) + ":    A:" + std::to_string(listed[f].first) +
                " B:" + std::to_string(listed[f].second) +
                " C:" + std::to_string(listed[f].second) + " AB:1 BC:0 CA:0\r\n";
    }
    return text;
}

struct Flight {
    std::vector<raster::FrameBuffer> program;
    std::vector<raster::FrameBuffer> reference;
    int shipEdgeCount = 0;
    int spEdgeCount = 0;
};

// The model read as both the ship and the sp model, flown by the same steering each time.
Flight fly(const char* path, int faceCount, int vertexCount) {
    scene::resetScene();
    model::shipEdges = model::ShipEdgeList{};
    model::spEdges = model::SpEdgeList{};
    model::shipEdges.entries[0] = scene::headingProbe;
    model::readAscModel(true, path, static_cast<int16_t>(faceCount),
                        static_cast<int16_t>(vertexCount));
    model::readAscModel(false, path, static_cast<int16_t>(faceCount),
                        static_cast<int16_t>(vertexCount));
    Flight flight;
    flight.shipEdgeCount = model::shipEdgeIndex.edgeCount;
    flight.spEdgeCount = model::spEdgeIndex.edgeCount;
    reference_frame::Scene plain;
    driver::verticalOffset = plain.verticalOffset;
    for (int frame = 1; frame <= 60; ++frame) {
        if (frame % 6 == 0) {
            scene::flightState.angleX += 23.0;
            scene::flightState.angleY -= 11.0;
            scene::flightState.angleZ += 7.0;
            scene::flightState.speed = 0.002 * (frame % 5);
            plain.state.angleX = scene::flightState.angleX;
            plain.state.angleY = scene::flightState.angleY;
            plain.state.angleZ = scene::flightState.angleZ;
            plain.state.speed = scene::flightState.speed;
        }
        raster::FrameBuffer program{};
        driver::drawFrame(program);
        flight.program.push_back(program);

        raster::FrameBuffer expected{};
        reference_frame::runFrame(plain, model::shipEdges, model::spEdges, expected);
        flight.reference.push_back(expected);
    }
    return flight;
}

bool same(const raster::FrameBuffer& a, const raster::FrameBuffer& b) {
    return std::memcmp(a.pixels, b.pixels, sizeof a.pixels) == 0;
}

TEST(RepeatedEdges, ListedTwiceBothWaysDrawsAsListedOnce) {
    const Model model = randomModel();
    std::vector<Edge> twice = model.edges;
    for (const Edge& edge : model.edges) {
        twice.push_back({edge.second, edge.first});
    }
    std::shuffle(twice.begin(), twice.end(), std::mt19937(23));
    testing_support::TestMachine t;
    testing_support::ScratchFolder folder;
    folder.write("once.asc", ascFile(model, model.edges));
    folder.write("twice.asc", ascFile(model, twice));
    t.machine.files().mapDrive('C', folder.path());
    const auto vertexCount = static_cast<int>(model.vertexLines.size());

    const Flight once = fly("C:\\ONCE.ASC", static_cast<int>(model.edges.size()), vertexCount);
    const Flight doubled = fly("C:\\TWICE.ASC", static_cast<int>(twice.size()), vertexCount);
    // Every edge once, and the unfilled slots' one edge from the origin to itself; the edge
    // between the two numbers of vertex 0 is a point, as is the one from 7 to itself.
    const int distinct = static_cast<int>(model.edges.size()) + 1;
    EXPECT_EQ(once.shipEdgeCount, distinct);
    EXPECT_EQ(doubled.shipEdgeCount, distinct);
    EXPECT_EQ(doubled.spEdgeCount, distinct);
    bool spSeen = false;
    for (std::size_t f = 0; f < once.program.size(); ++f) {
        ASSERT_TRUE(same(once.program[f], once.reference[f])) << "frame " << f + 1;
        ASSERT_TRUE(same(doubled.program[f], doubled.reference[f])) << "frame " << f + 1;
        ASSERT_TRUE(same(once.program[f], doubled.program[f])) << "frame " << f + 1;
        spSeen = spSeen ||
                 std::find(std::begin(once.program[f].pixels), std::end(once.program[f].pixels),
                           2) != std::end(once.program[f].pixels);
    }
    EXPECT_TRUE(spSeen);  // the sp model's copy reaches the screen too
}

}  // namespace
