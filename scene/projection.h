// Rotation and parallel projection of both models, once per frame: rotate, then truncate
// each coordinate toward zero and keep its low 16 bits. No perspective, no translation.
#pragma once

#include <cstdint>

#include "model/model_edges.h"
#include "scene/screen_points.h"

namespace scene {

// The sines and cosines of the three angles of one model's rotation.
struct Rotation {
    double sX = 0.0;
    double cX = 1.0;
    double sY = 0.0;
    double cY = 1.0;
    double sZ = 0.0;
    double cZ = 1.0;
};

// The rotation's coefficients, each formed once per frame with the grouping of the rule,
// so a point rotates to the same bits as with the products written out per point.
struct RotationMatrix {
    double xx = 1.0;
    double xy = 0.0;
    double xz = 0.0;
    double yx = 0.0;
    double yy = 1.0;
    double yz = 0.0;
    double zx = 0.0;
    double zy = 0.0;
    double zz = 1.0;
};

RotationMatrix rotationMatrix(const Rotation& rotation);

// Turns the point by -c about z, then by -b about y, then by -a about x.
inline model::ModelPoint rotatePoint(const RotationMatrix& m, const model::ModelPoint& p) {
    return model::ModelPoint{.x = (p.x * m.xx + p.y * m.xy) - p.z * m.xz,
                             .y = (p.x * m.yx + p.y * m.yy) + p.z * m.yz,
                             .z = (p.x * m.zx + p.y * m.zy) + p.z * m.zz};
}

// toScreenCoordinate for values beyond 32 bits, infinities and NaN.
int16_t wrapLargeToScreenCoordinate(double value);

// Truncated toward zero, low 16 bits kept; values beyond any integer type wrap the same
// way, and infinities and NaN give 0.
inline int16_t toScreenCoordinate(double value) {
    if (!(value > -2147483648.0 && value < 2147483648.0)) {
        return wrapLargeToScreenCoordinate(value);
    }
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(value)));
}

// The ship by the flight state's angles (degrees) into shipPoints; then the sp model's
// angles advance by the projected heading times the speed, and the sp model goes into
// spPoints.
void projectScene();

// The next projectScene projects the ship anew (the scene starts again): until then, one
// with the same angles and the same indexed lists gives the points of the last.
void forgetShipProjection();

}  // namespace scene
