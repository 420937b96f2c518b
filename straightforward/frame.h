// The scene's frame written as plainly as its rules read, with nothing computed ahead and
// every pixel tested: the yardstick the program's frame is timed beside and checked
// against. Not part of the program.
#pragma once

#include <cstdint>

#include "model/model_edges.h"
#include "raster/frame_buffer.h"
#include "scene/flight_state.h"
#include "scene/screen_points.h"

namespace straightforward {

// One rotation rule application per entry with every product written out, truncated.
void projectScene(scene::FlightState& state, const model::ShipEdgeList& ship,
                  const model::SpEdgeList& sp, scene::ShipPointList& shipPoints,
                  scene::SpPointList& spPoints);

// The two-ended walk, each pixel through the pixel test.
void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour,
              raster::FrameBuffer& frame);

// The fan (a sine and a cosine per line), the sp model's visible edges, the ship's edges.
void drawFan(int32_t frameCounter, raster::FrameBuffer& frame);
void composeFrame(int32_t frameCounter, const scene::ShipPointList& shipPoints,
                  const scene::SpPointList& spPoints, uint8_t colour, raster::FrameBuffer& frame,
                  int16_t verticalOffset);

// The loop's frame: clear, project, move the ship's row toward 30 or 70, count, compose.
struct Scene {
    scene::FlightState state;
    scene::ShipPointList shipPoints;
    scene::SpPointList spPoints;
    int32_t frameCounter = 0;
    int16_t verticalOffset = 60;
};
void runFrame(Scene& scene, const model::ShipEdgeList& ship, const model::SpEdgeList& sp,
              raster::FrameBuffer& frame);

}  // namespace straightforward
