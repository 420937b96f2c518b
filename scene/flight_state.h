// The pose of the scene: the ship's three steering angles, the speed at which the sp model
// turns under it, and the sp model's own two angles. The angles are never brought back
// into one turn; only their sines and cosines are used.
#pragma once

#include "model/model_edges.h"

namespace scene {

struct FlightState {
    double speed = 0.0001;  // radians per frame per unit of projected heading
    double angleX = 120.0;  // degrees
    double angleY = 180.0;  // degrees
    double angleZ = -90.0;  // degrees
    double spAngleX = 0.0;  // radians
    double spAngleZ = 0.0;  // radians
};

extern FlightState flightState;

// The ship's entry 0: its projection is the ship's heading.
inline constexpr model::ModelPoint headingProbe{.x = 100.0, .y = 0.0, .z = 0.0};

}  // namespace scene
