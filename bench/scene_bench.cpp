// The frame's three costs: projecting both lists, composing the frame, and the whole frame
// as the loop runs it.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_models.h"
#include "raster/frame_buffer.h"
#include "scene/compose_frame.h"
#include "scene/projection.h"
#include "scene/scene_state.h"
#include "scene/screen_points.h"

namespace {

raster::FrameBuffer frame;

void projectScene(benchmark::State& state) {
    bench_support::fillBenchModels();
    for (auto _ : state) {
        scene::projectScene();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(projectScene);

void composeFrame(benchmark::State& state) {
    bench_support::fillBenchModels();
    scene::projectScene();
    for (auto _ : state) {
        ++scene::frameCounter;
        scene::composeFrame(14, frame, 50);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(composeFrame);

// Clear, project, move the ship, compose: the loop's frame without the key and the copy.
void wholeFrame(benchmark::State& state) {
    bench_support::fillBenchModels();
    int16_t verticalOffset = 60;
    for (auto _ : state) {
        std::memset(frame.pixels, 0, raster::frameBytes);
        scene::projectScene();
        if (scene::shipPoints.entries[0].y < 0) {
            verticalOffset = static_cast<int16_t>(verticalOffset > 30 ? verticalOffset - 1 : 30);
        } else {
            verticalOffset = static_cast<int16_t>(verticalOffset < 70 ? verticalOffset + 1 : 70);
        }
        ++scene::frameCounter;
        scene::composeFrame(14, frame, verticalOffset);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(wholeFrame);

}  // namespace
