// The scene's state across frames and its start.
#pragma once

#include <cstdint>

namespace scene {

// Frames composed so far; the driver adds 1 before each frame, so the first frame sees 1.
extern int32_t frameCounter;

// Start values: the flight state's, frameCounter 0, both point lists zero, and the heading
// probe in the ship list's entry 0 (which the model reader never writes); what the frames
// carried over of the ship is forgotten.
void resetScene();
// Declares what the scene carries from frame to frame (the flight and the frame count) as
// the program's state, which the machine's keyframes keep; the projected points are made
// anew in every frame before they are read.
void declareSceneState();

}  // namespace scene
