#include "scene/projection.h"

#include <bit>
#include <cmath>
#include <cstring>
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

// A screen point's six bytes in the low 48 bits of a word, and two points' twelve in the
// low 96 bits of a pair (the machine's byte order is little-endian): the projected points
// are written and read whole, so copying them to the entries never waits on the separate
// stores of their fields.
using PointBytes = uint64_t;
using PairBytes = uint64_t __attribute__((vector_size(16)));
static_assert(sizeof(ScreenPoint) == 6);
static_assert(std::endian::native == std::endian::little);

PointBytes bytesOf(const ScreenPoint& point) {
    PointBytes bytes = 0;
    std::memcpy(&bytes, &point, sizeof point);
    return bytes;
}

ScreenPoint lane(Truncated x, Truncated y, Truncated z, int n) {
    return ScreenPoint{.x = static_cast<int16_t>(static_cast<uint16_t>(x[n])),
                       .y = static_cast<int16_t>(static_cast<uint16_t>(y[n])),
                       .depth = static_cast<int16_t>(static_cast<uint16_t>(z[n]))};
}

// Each distinct point once, then copied to the entries that hold it, so every entry holds
// the projection of its own point as if each were projected on its own.
template <typename EdgeList, typename Index, typename PointList>
void projectList(const RotationMatrix& m, const EdgeList& edges, const Index& index,
                 PointList& points) {
    static_assert(EdgeList::entryCount == PointList::entryCount);
    static_assert(Index::entryCount == PointList::entryCount);
    PointBytes projectedPoints[PointList::entryCount];  // written before read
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
            projectedPoints[k] = bytesOf(lane(tx, ty, tz, 0));
            projectedPoints[k + 1] = bytesOf(lane(tx, ty, tz, 1));
        } else {
            projectedPoints[k] = bytesOf(projected(m, p));
            projectedPoints[k + 1] = bytesOf(projected(m, q));
        }
    }
    if (k < index.pointCount) {
        projectedPoints[k] = bytesOf(projected(m, edges.entries[index.pointEntries[k]]));
    }
    points.entries[0] = projected(m, edges.entries[0]);
    // The entries from 1 on in pairs, an edge's two ends, by one sixteen-byte store each: the
    // pair's twelve bytes, then four that fall on the next pair, which its own store writes
    // again. The last pair takes twelve.
    auto* const pairs = reinterpret_cast<unsigned char*>(&points.entries[1]);
    const int16_t* const pointOf = &index.entryPoints[1];
    constexpr int pairCount = (PointList::entryCount - 1) / 2;
    constexpr std::size_t pairSize = 2 * sizeof(ScreenPoint);
    const auto pairBytes = [&](int pair) {
        const PointBytes first = projectedPoints[pointOf[2 * pair]];
        const PointBytes second = projectedPoints[pointOf[2 * pair + 1]];
        return PairBytes{first | (second << 48), second >> 16};
    };
    for (int pair = 0; pair + 1 < pairCount; ++pair) {
        const PairBytes bytes = pairBytes(pair);
        std::memcpy(pairs + pairSize * pair, &bytes, sizeof bytes);
    }
    const PairBytes last = pairBytes(pairCount - 1);
    std::memcpy(pairs + pairSize * (pairCount - 1), &last, pairSize);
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
    projectList(rotationMatrix(ship), model::shipEdges, model::shipEdgeIndex, shipPoints);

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
    projectList(rotationMatrix(sp), model::spEdges, model::spEdgeIndex, spPoints);
}

}  // namespace scene
