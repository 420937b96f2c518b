#include "bench_models.h"

#include <cmath>
#include <numbers>
#include <random>

#include "model/model_edges.h"
#include "scene/scene_state.h"

namespace bench_support {

namespace {

model::ModelPoint onSphere(double radius, double latitude, double longitude) {
    return {radius * std::cos(latitude) * std::cos(longitude),
            radius * std::cos(latitude) * std::sin(longitude), radius * std::sin(latitude)};
}

// A latitude-longitude globe: rings and meridians, cut off at the list's capacity.
void fillGlobe(double radius) {
    constexpr int meridians = 16;
    constexpr int rings = 15;
    constexpr double pi = std::numbers::pi;
    int entry = 1;
    const auto add = [&](const model::ModelPoint& a, const model::ModelPoint& b) {
        if (entry + 1 < model::SpEdgeList::entryCount) {
            model::spEdges.entries[entry] = a;
            model::spEdges.entries[entry + 1] = b;
            entry += 2;
        }
    };
    for (int ring = 0; ring < rings; ++ring) {
        const double latitude = -pi / 2 + pi * (ring + 1) / (rings + 1);
        for (int m = 0; m < meridians; ++m) {
            const double from = 2 * pi * m / meridians, to = 2 * pi * (m + 1) / meridians;
            add(onSphere(radius, latitude, from), onSphere(radius, latitude, to));
        }
    }
    for (int m = 0; m < meridians; ++m) {
        const double longitude = 2 * pi * m / meridians;
        for (int ring = 0; ring <= rings; ++ring) {
            const double from = -pi / 2 + pi * ring / (rings + 1);
            const double to = -pi / 2 + pi * (ring + 1) / (rings + 1);
            add(onSphere(radius, from, longitude), onSphere(radius, to, longitude));
        }
    }
}

// Edges between 104 vertices on a flattened ellipsoid, about 120 pixels long and wide.
void fillShip() {
    std::mt19937 random(1);
    std::uniform_real_distribution<double> turn(0.0, 2 * std::numbers::pi);
    std::uniform_real_distribution<double> height(-1.0, 1.0);
    model::ModelPoint vertices[104];
    for (model::ModelPoint& v : vertices) {
        const double angle = turn(random), z = height(random);
        const double across = std::sqrt(1.0 - z * z);
        v = {58.0 * across * std::cos(angle), 60.0 * across * std::sin(angle), 16.0 * z};
    }
    std::uniform_int_distribution<int> pick(0, 103);
    for (int e = 1; e <= model::shipEdgeCapacity; ++e) {
        const int a = pick(random);
        const int b = (a + 1 + pick(random) % 8) % 104;  // mostly short edges
        model::shipEdges.entries[2 * e - 1] = vertices[a];
        model::shipEdges.entries[2 * e] = vertices[b];
    }
}

}  // namespace

void fillBenchModels() {
    model::shipEdges = model::ShipEdgeList{};
    model::spEdges = model::SpEdgeList{};
    scene::resetScene();
    fillGlobe(176.0);
    fillShip();
}

}  // namespace bench_support
