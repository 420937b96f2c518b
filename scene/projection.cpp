#include "scene/projection.h"

#include <cmath>
#include <numbers>

#include "scene/flight_state.h"

namespace scene {

namespace {

constexpr double radiansPerDegree = std::numbers::pi / 180.0;

Rotation rotationOf(double angleXRadians, double angleYRadians, double angleZRadians) {
    return Rotation{.sX = std::sin(angleXRadians),
                    .cX = std::cos(angleXRadians),
                    .sY = std::sin(angleYRadians),
                    .cY = std::cos(angleYRadians),
                    .sZ = std::sin(angleZRadians),
                    .cZ = std::cos(angleZRadians)};
}

template <typename EdgeList, typename PointList>
void projectList(const RotationMatrix& matrix, const EdgeList& edges, PointList& points) {
    static_assert(EdgeList::entryCount == PointList::entryCount);
    for (int i = 0; i < PointList::entryCount; ++i) {
        const model::ModelPoint turned = rotatePoint(matrix, edges.entries[i]);
        points.entries[i] = ScreenPoint{.x = toScreenCoordinate(turned.x),
                                        .y = toScreenCoordinate(turned.y),
                                        .depth = toScreenCoordinate(turned.z)};
    }
}

}  // namespace

RotationMatrix rotationMatrix(const Rotation& r) {
    const double sXsY = r.sX * r.sY;
    const double cXsY = r.cX * r.sY;
    return RotationMatrix{.xx = r.cY * r.cZ,
                          .xy = r.cY * r.sZ,
                          .xz = r.sY,
                          .yx = sXsY * r.cZ - r.cX * r.sZ,
                          .yy = sXsY * r.sZ + r.cX * r.cZ,
                          .yz = r.sX * r.cY,
                          .zx = cXsY * r.cZ + r.sX * r.sZ,
                          .zy = cXsY * r.sZ - r.sX * r.cZ,
                          .zz = r.cX * r.cY};
}

int16_t wrapLargeToScreenCoordinate(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    // Exact, and keeps the sign and the fraction, so truncating it gives the low 16 bits of
    // the truncated value.
    const double low = std::fmod(value, 65536.0);
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(low)));
}

void projectScene() {
    FlightState& state = flightState;
    const Rotation ship =
        rotationOf(state.angleX * radiansPerDegree, state.angleY * radiansPerDegree,
                   state.angleZ * radiansPerDegree);
    projectList(rotationMatrix(ship), model::shipEdges, shipPoints);

    const ScreenPoint heading = shipPoints.entries[0];
    state.spAngleX = state.spAngleX - heading.depth * state.speed;
    state.spAngleZ = state.spAngleZ + heading.x * state.speed;

    // The sp model never turns about y.
    const Rotation sp{.sX = std::sin(state.spAngleX),
                      .cX = std::cos(state.spAngleX),
                      .sY = 0.0,
                      .cY = 1.0,
                      .sZ = std::sin(state.spAngleZ),
                      .cZ = std::cos(state.spAngleZ)};
    projectList(rotationMatrix(sp), model::spEdges, spPoints);
}

}  // namespace scene
