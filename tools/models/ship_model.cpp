#include <array>
#include <cmath>
#include <numbers>

#include "tools/models/bundled_models.h"

namespace modelgen {

namespace {

// Designed in screen pixels; the demo divides the ship's coordinates by 5.
constexpr double fileUnitsPerPixel = 5.0;

// One octagonal section of the fuselage: its station along the axis, its half width and
// half height, and the height of its centre.
struct Section {
    double x = 0.0;
    double halfWidth = 0.0;
    double halfHeight = 0.0;
    double centreZ = 0.0;
};

constexpr int sides = 8;
// Corner k of a section sits at 22.5 + 45 k degrees from +y toward +z, so each section
// has a flat side on the right (corners 7, 0), on top (1, 2), on the left (3, 4) and
// at the bottom (5, 6): the roots of wings, fin and canopy.
constexpr std::array<Section, 10> sections{{
    {46.0, 2.6, 2.4, -0.6},
    {38.0, 4.6, 4.2, -0.3},
    {30.0, 6.0, 5.6, 0.0},   // canopy front
    {15.0, 6.8, 6.4, 0.0},   // canopy back
    {8.0, 7.2, 6.6, 0.0},    // wing leading edge
    {-22.0, 6.8, 6.0, 0.3},  // wing trailing edge
    {-34.0, 5.6, 5.0, 0.8},
    {-43.0, 4.6, 4.2, 1.4},  // tail surfaces' leading edge
    {-56.0, 3.4, 3.2, 2.0},  // tail surfaces' trailing edge
    {-60.0, 3.2, 3.0, 2.2},  // nozzle lip
}};
constexpr Vec3 noseTip{54.0, 0.0, -1.0};
// Set back inside the nozzle lip: the tail end reads as an exhaust.
constexpr Vec3 nozzleCentre{-57.0, 0.0, 2.2};

constexpr std::array<int, 3> smoothSections{0, 1, 6};
constexpr int canopySection = 2;
constexpr int wingSection = 4;
constexpr int tailSection = 7;

class ShipBuilder {
  public:
    MeshBuilder::Result build() {
        buildFuselage();
        buildWing(+1.0);
        buildWing(-1.0);
        buildTailplane(+1.0);
        buildTailplane(-1.0);
        // Fin.
        extrudeToEdge(quad(tailSection, 1), {-55.0, 0.0, 24.0}, {-62.0, 0.0, 24.0});
        // Ventral fin.
        extrudeToEdge(quad(tailSection, 5), {-52.0, 0.0, -9.0}, {-57.0, 0.0, -9.0});
        // Canopy: a ridge over the top side.
        extrudeToEdge(quad(canopySection, 1), {25.5, 0.0, 8.6}, {19.0, 0.0, 8.9});
        return mesh_.finish(SharedEdgeFlags::bothFaces);
    }

  private:
    int add(Vec3 p) {
        return mesh_.addVertex(
            {p.x * fileUnitsPerPixel, p.y * fileUnitsPerPixel, p.z * fileUnitsPerPixel});
    }

    void buildFuselage() {
        const int nose = add(noseTip);
        for (std::size_t i = 0; i < sections.size(); ++i) {
            for (int k = 0; k < sides; ++k) {
                const double angle = std::numbers::pi / 180.0 * (22.5 + 45.0 * k);
                const Section& s = sections[i];
                corner_[i][k] = add({s.x, s.halfWidth * std::cos(angle),
                                     s.centreZ + s.halfHeight * std::sin(angle)});
            }
        }
        const int tail = add(nozzleCentre);
        const std::size_t last = sections.size() - 1;
        for (int k = 0; k < sides; ++k) {
            const int next = (k + 1) % sides;
            mesh_.addPolygon({nose, corner_[0][k], corner_[0][next]});
            for (std::size_t i = 0; i < last; ++i) {
                quad_[i][k] = mesh_.addPolygon(
                    {corner_[i][k], corner_[i + 1][k], corner_[i + 1][next], corner_[i][next]});
            }
            mesh_.addPolygon({tail, corner_[last][next], corner_[last][k]});
            // The nozzle's inside is not drawn: only its lip shows.
            mesh_.hideEdge(tail, corner_[last][k]);
            // Sections where nothing is attached and the skin runs smoothly stay undrawn,
            // so that the sections drawn mark the canopy, the wing and the tail.
            for (const int smooth : smoothSections) {
                mesh_.hideEdge(corner_[smooth][k], corner_[smooth][next]);
            }
        }
    }

    // The quad between sections i and i + 1 that starts at corner k: its corners are
    // front k, back k, back k + 1, front k + 1.
    int quad(int section, int k) const { return quad_[section][k]; }

    void extrudeToEdge(int polygon, Vec3 front, Vec3 back) {
        const int f = add(front);
        const int b = add(back);
        mesh_.extrude(polygon, {f, b, b, f});
    }

    // side +1 is the right wing (y > 0), -1 the left.
    void buildWing(double side) {
        const int root = quad(wingSection, side > 0 ? 7 : 3);
        // A kink part way out: a steeper sweep inboard, a thinner section outboard.
        const double kinkY = 24.0 * side;
        const int frontLow = add({-2.0, kinkY, -0.6});
        const int backLow = add({-24.0, kinkY, -0.4});
        const int backHigh = add({-24.0, kinkY, 0.8});
        const int frontHigh = add({-2.0, kinkY, 1.6});
        // The root quad runs front-low, back-low, back-high, front-high on the right and
        // front-high, back-high, back-low, front-low on the left.
        const int kink = side > 0 ? mesh_.extrude(root, {frontLow, backLow, backHigh, frontHigh})
                                  : mesh_.extrude(root, {frontHigh, backHigh, backLow, frontLow});
        // Only the outline shows the kink, no chord line across the wing.
        mesh_.hideEdge(frontLow, backLow);
        mesh_.hideEdge(frontHigh, backHigh);
        extrudeToEdge(kink, {-17.0, 60.0 * side, 2.4}, {-27.0, 60.0 * side, 2.4});
    }

    void buildTailplane(double side) {
        const int root = quad(tailSection, side > 0 ? 7 : 3);
        extrudeToEdge(root, {-53.0, 22.0 * side, 2.6}, {-60.0, 22.0 * side, 2.6});
    }

    MeshBuilder mesh_;
    std::array<std::array<int, sides>, sections.size()> corner_{};
    std::array<std::array<int, sides>, sections.size() - 1> quad_{};
};

}  // namespace

MeshBuilder::Result buildShip() {
    return ShipBuilder().build();
}

}  // namespace modelgen
