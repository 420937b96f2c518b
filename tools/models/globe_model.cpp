#include <cmath>
#include <numbers>
#include <vector>

#include "tools/models/bundled_models.h"

namespace modelgen {

namespace {

constexpr int segmentCount = 14;
constexpr int ringCount = 8;
// The demo doubles the coordinates and centres the globe 300 rows down: this radius puts
// its top at row 300 - 2 * 88 = 124, in the lower half of the screen.
constexpr double radius = 88.0;

}  // namespace

MeshBuilder::Result buildGlobe() {
    MeshBuilder mesh;
    // Polar angle from the pole on +x; the segments turn about the x axis from +y to +z.
    const auto point = [](double polar, double around) {
        return Vec3{radius * std::cos(polar), radius * std::sin(polar) * std::cos(around),
                    radius * std::sin(polar) * std::sin(around)};
    };
    const int front = mesh.addVertex({radius, 0.0, 0.0});
    std::vector<std::vector<int>> rings;
    for (int i = 1; i <= ringCount; ++i) {
        std::vector<int> ring;
        const double polar = std::numbers::pi * i / (ringCount + 1);
        for (int j = 0; j < segmentCount; ++j) {
            ring.push_back(mesh.addVertex(point(polar, 2.0 * std::numbers::pi * j / segmentCount)));
        }
        rings.push_back(ring);
    }
    const int back = mesh.addVertex({-radius, 0.0, 0.0});

    const auto at = [&](int i, int j) { return rings[i][(j % segmentCount)]; };
    for (int j = 0; j < segmentCount; ++j) {
        mesh.addPolygon({front, at(0, j), at(0, j + 1)});
    }
    for (int i = 0; i + 1 < ringCount; ++i) {
        for (int j = 0; j < segmentCount; ++j) {
            mesh.addPolygon({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    for (int j = 0; j < segmentCount; ++j) {
        mesh.addPolygon({back, at(ringCount - 1, j + 1), at(ringCount - 1, j)});
    }
    return mesh.finish(SharedEdgeFlags::bothFaces);
}

}  // namespace modelgen
