// The scene's frame written as plainly as its rules read, with nothing computed ahead and
// every pixel tested: the yardstick the program's frame is timed beside and checked
// against. Not part of the program.
#pragma once

#include <cstdint>

#include "model/model_edges.h"
#include "raster/frame_buffer.h"
#include "scene/flight_state.h"
#include "scene/screen_points.h"

namespace reference_frame {

// The point lists as the rules describe them: entry i the projection of model entry i.
template <int EntryCount>
struct EntryPointList {
    static constexpr int entryCount = EntryCount;
    scene::ScreenPoint entries[EntryCount];
};
using ShipEntryPoints = EntryPointList<model::ShipEdgeList::entryCount>;
using SpEntryPoints = EntryPointList<model::SpEdgeList::entryCount>;

// One rotation rule application per entry with every product written out, truncated.
void projectScene(scene::FlightState& state, const model::ShipEdgeList& ship,
                  const model::SpEdgeList& sp, ShipEntryPoints& shipPoints,
                  SpEntryPoints& spPoints);

// The two-ended walk, each pixel through the pixel test.
void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour,
              raster::FrameBuffer& frame);

// The fan (a sine and a cosine per line), the sp model's visible edges, the ship's edges.
void drawFan(int32_t frameCounter, raster::FrameBuffer& frame);
void composeFrame(int32_t frameCounter, const ShipEntryPoints& shipPoints,
                  const SpEntryPoints& spPoints, uint8_t colour, raster::FrameBuffer& frame,
                  int16_t verticalOffset);

// The loop's frame: clear, project, move the ship's row toward 30 or 70, count, compose.
struct Scene {
    scene::FlightState state;
    ShipEntryPoints shipPoints;
    SpEntryPoints spPoints;
    int32_t frameCounter = 0;
    int16_t verticalOffset = 60;
};
void runFrame(Scene& scene, const model::ShipEdgeList& ship, const model::SpEdgeList& sp,
              raster::FrameBuffer& frame);

}  // namespace reference_frame
