#include "scene/projection.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "model/edge_index.h"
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

ScreenPoint projected(const RotationMatrix& matrix, const model::ModelPoint& point) {
    const model::ModelPoint turned = rotatePoint(matrix, point);
    return ScreenPoint{.x = toScreenCoordinate(turned.x),
                       .y = toScreenCoordinate(turned.y),
                       .depth = toScreenCoordinate(turned.z)};
}

// Two points at a time, one in each lane: each lane's multiplies and adds are those of
// rotatePoint in the same order, so each gives the same bits. Pairs with a coordinate
// beyond 32 bits take the scalar path.
using Lanes = double __attribute__((vector_size(16)));
using Truncated = int32_t __attribute__((vector_size(8)));
using Mask = int64_t __attribute__((vector_size(16)));

constexpr double beyondInt32 = 2147483648.0;

// |v| < 2^31 by the magnitude's bits; false for NaN.
Mask withinInt32(Lanes v) {
    const Mask magnitudeBits = std::bit_cast<Mask>(v) & std::numeric_limits<int64_t>::max();
    return std::bit_cast<Lanes>(magnitudeBits) < beyondInt32;
}

ScreenPoint lane(Truncated x, Truncated y, Truncated z, int n) {
    return ScreenPoint{.x = static_cast<int16_t>(static_cast<uint16_t>(x[n])),
                       .y = static_cast<int16_t>(static_cast<uint16_t>(y[n])),
                       .depth = static_cast<int16_t>(static_cast<uint16_t>(z[n]))};
}

// The least and the greatest y of the points: of the rotated values in the lanes (truncating
// keeps their order), and of the points that took the scalar path.
struct VerticalExtent {
    Lanes top = {INT16_MAX, INT16_MAX};
    Lanes bottom = {INT16_MIN, INT16_MIN};
    int16_t scalarTop = INT16_MAX;
    int16_t scalarBottom = INT16_MIN;
    void add(Lanes y) {
        top = y < top ? y : top;
        bottom = y > bottom ? y : bottom;
    }
    void add(const ScreenPoint& p) {
        scalarTop = std::min(scalarTop, p.y);
        scalarBottom = std::max(scalarBottom, p.y);
    }
    // Values beyond 16 bits wrap: then the points' y may be any. Those within truncate to
    // themselves.
    void into(int16_t& topY, int16_t& bottomY) const {
        const double least = std::min(top[0], top[1]);
        const double greatest = std::max(bottom[0], bottom[1]);
        if (least <= -32769.0 || greatest >= 32768.0) {
            topY = INT16_MIN;
            bottomY = INT16_MAX;
        } else {
            topY = std::min(scalarTop, toScreenCoordinate(least));
            bottomY = std::max(scalarBottom, toScreenCoordinate(greatest));
        }
    }
};

// Each distinct point once, as the index numbers them; entry 0 on its own.
template <typename EdgeList, typename Index, typename PointList>
void projectList(const RotationMatrix& m, const EdgeList& edges, const Index& index,
                 PointList& points) {
    static_assert(EdgeList::entryCount == PointList::entryCount);
    static_assert(Index::entryCount == PointList::entryCount);
    points.reference = projected(m, edges.entries[0]);
    VerticalExtent extent;
    int k = 0;
    for (; k + 1 < index.pointCount; k += 2) {
        const model::ModelPoint& p = edges.entries[index.pointEntries[k]];
        const model::ModelPoint& q = edges.entries[index.pointEntries[k + 1]];
        const Lanes x = {p.x, q.x};
        const Lanes y = {p.y, q.y};
        const Lanes z = {p.z, q.z};
        const Lanes turnedX = (x * m.xx + y * m.xy) - z * m.xz;
        const Lanes turnedY = (x * m.yx + y * m.yy) + z * m.yz;
        const Lanes turnedZ = (x * m.zx + y * m.zy) + z * m.zz;
        const Mask inside = withinInt32(turnedX) & withinInt32(turnedY) & withinInt32(turnedZ);
        if (inside[0] != 0 && inside[1] != 0) {
            const Truncated tx = __builtin_convertvector(turnedX, Truncated);
            const Truncated ty = __builtin_convertvector(turnedY, Truncated);
            const Truncated tz = __builtin_convertvector(turnedZ, Truncated);
            points.points[k] = lane(tx, ty, tz, 0);
            points.points[k + 1] = lane(tx, ty, tz, 1);
            extent.add(turnedY);
        } else {
            points.points[k] = projected(m, p);
            points.points[k + 1] = projected(m, q);
            extent.add(points.points[k]);
            extent.add(points.points[k + 1]);
        }
    }
    if (k < index.pointCount) {
        points.points[k] = projected(m, edges.entries[index.pointEntries[k]]);
        extent.add(points.points[k]);
    }
    extent.into(points.topY, points.bottomY);
}

// The ship's points and what they were projected from: its angles change only when it is
// steered, so most frames would project the same points again. Worked out again from the
// scene whenever anything it was made from changes, it is nothing a frame's state holds.
struct CarriedShip {
    bool valid = false;
    uint64_t angleBits[3] = {};
    uint32_t edgeListsIndexed = 0;
    ShipPointList points;
};

CarriedShip carriedShip;

// Those the projection writes: the reference, the index's points and their extent.
void copyProjected(const ShipPointList& from, ShipPointList& to) {
    to.reference = from.reference;
    std::copy_n(from.points, model::shipEdgeIndex.pointCount, to.points);
    to.topY = from.topY;
    to.bottomY = from.bottomY;
}

void projectShip(const FlightState& state) {
    // The same bits give the same points (0.0 and -0.0 count as two angles).
    const uint64_t angleBits[3] = {std::bit_cast<uint64_t>(state.angleX),
                                   std::bit_cast<uint64_t>(state.angleY),
                                   std::bit_cast<uint64_t>(state.angleZ)};
    if (carriedShip.valid && carriedShip.edgeListsIndexed == model::edgeListsIndexed &&
        carriedShip.angleBits[0] == angleBits[0] && carriedShip.angleBits[1] == angleBits[1] &&
        carriedShip.angleBits[2] == angleBits[2]) {
        copyProjected(carriedShip.points, shipPoints);
        return;
    }
    const Rotation ship =
        rotationOf(state.angleX * radiansPerDegree, state.angleY * radiansPerDegree,
                   state.angleZ * radiansPerDegree);
    projectList(rotationMatrix(ship), model::shipEdges, model::shipEdgeIndex, shipPoints);
    carriedShip.valid = true;
    std::copy_n(angleBits, 3, carriedShip.angleBits);
    carriedShip.edgeListsIndexed = model::edgeListsIndexed;
    copyProjected(shipPoints, carriedShip.points);
}

}  // namespace

void forgetShipProjection() {
    carriedShip.valid = false;
}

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
    projectShip(state);

    const ScreenPoint heading = shipPoints.reference;
    state.spAngleX = state.spAngleX - heading.depth * state.speed;
    state.spAngleZ = state.spAngleZ + heading.x * state.speed;

    // The sp model never turns about y.
    const Rotation sp{.sX = std::sin(state.spAngleX),
                      .cX = std::cos(state.spAngleX),
                      .sY = 0.0,
                      .cY = 1.0,
                      .sZ = std::sin(state.spAngleZ),
                      .cZ = std::cos(state.spAngleZ)};
    projectList(rotationMatrix(sp), model::spEdges, model::spEdgeIndex, spPoints);
}

}  // namespace scene
