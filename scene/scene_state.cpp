/*
 * Holds the counter, pose and projected points that projection and drawing share, and restores
 * their starting values.
 */
#include "scene/scene_state.h"

#include "model/model_edges.h"
#include "platform/services.h"
#include "scene/flight_state.h"
#include "scene/projection.h"
#include "scene/screen_points.h"
#include "scene/ship_pixels.h"

namespace scene {

int32_t frameCounter = 0;
FlightState flightState;
ShipPointList shipPoints;
SpPointList spPoints;

void resetScene() {
    flightState = FlightState{};
    frameCounter = 0;
    shipPoints = ShipPointList{};
    spPoints = SpPointList{};
    model::shipEdges.entries[0] = headingProbe;
    // The carried points are matched by angles and indexing count, which miss the entry 0 just
    // rewritten.
    forgetShipProjection();
    forgetShipPixels();
}

// The point lists are left out, as projectScene rebuilds them from the pose.
void declareSceneState() {
    platform::declareState(frameCounter);
    platform::declareState(flightState);
}

}  // namespace scene
