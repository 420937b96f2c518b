// The frame of the 3D scene by stage (projection, the fan's angles and lines, each model's
// lines), then the whole frame as the loop runs it beside the reference frame, all on
// the bundled models as they fly from the start pose.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_models.h"
#include "driver/program.h"
#include "driver/program_state.h"
#include "raster/frame_buffer.h"
#include "raster/frame_rows.h"
#include "reference_frame/frame.h"
#include "scene/compose_frame.h"
#include "scene/fan_geometry.h"
#include "scene/projection.h"
#include "scene/scene_state.h"
#include "scene/screen_points.h"

namespace {

raster::FrameBuffer frame;

// The models loaded and projected in the pose a few seconds into the run.
void prepare() {
    bench_support::loadBundledModels();
    for (int n = 0; n < 200; ++n) {
        scene::projectScene();
    }
    scene::frameCounter = 200;
}

void projection(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        scene::projectScene();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(projection);

void fanAngles(benchmark::State& state) {
    prepare();
    scene::FanEnd ends[scene::fanLineCount];
    for (auto _ : state) {
        scene::fanEnds(++scene::frameCounter, ends);
        benchmark::DoNotOptimize(ends);
    }
}
BENCHMARK(fanAngles);

void fan(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        ++scene::frameCounter;
        raster::FrameRows drawn;
        scene::drawFan(frame, drawn);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(fan);

void spModelLines(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        raster::FrameRows drawn;
        scene::drawSpModel(frame, drawn);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(spModelLines);

void shipLines(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        raster::FrameRows drawn;
        scene::drawShip(14, frame, 50, drawn);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(shipLines);

// The loop's clear, of the rows the frame before drew in, then its frame as it draws it
// (without the key poll and the copy to video memory).
struct ProgramFrame {
    ProgramFrame() { driver::verticalOffset = 60; }
    void run() {
        raster::clearRows(frame, drawn);
        drawn = driver::drawFrame(frame);
        benchmark::ClobberMemory();
    }
    raster::FrameRows drawn = raster::allRows();
};

void wholeFrame(benchmark::State& state) {
    bench_support::loadBundledModels();
    ProgramFrame program;
    for (auto _ : state) {
        program.run();
    }
}
BENCHMARK(wholeFrame);

// The same frames, written as plainly as the rules read.
void referenceFrame(benchmark::State& state) {
    bench_support::loadBundledModels();
    reference_frame::Scene scene;
    for (auto _ : state) {
        reference_frame::runFrame(scene, model::shipEdges, model::spEdges, frame);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(referenceFrame);

// Both frames in turn, a block of each per round, so that the machine's changing speed
// reaches both alike: speedup is how many times as fast the program's frame is.
void frameSpeedup(benchmark::State& state) {
    constexpr int blockFrames = 16;
    bench_support::loadBundledModels();
    ProgramFrame program;
    reference_frame::Scene scene;
    std::chrono::steady_clock::duration programTime{};
    std::chrono::steady_clock::duration referenceTime{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < blockFrames; ++n) {
            program.run();
        }
        const auto middle = std::chrono::steady_clock::now();
        for (int n = 0; n < blockFrames; ++n) {
            reference_frame::runFrame(scene, model::shipEdges, model::spEdges, frame);
            benchmark::ClobberMemory();
        }
        const auto end = std::chrono::steady_clock::now();
        programTime += middle - start;
        referenceTime += end - middle;
    }
    const auto frames = static_cast<double>(state.iterations()) * blockFrames;
    const auto ns = [&](std::chrono::steady_clock::duration d) {
        return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
    };
    state.counters["programNs"] = ns(programTime) / frames;
    state.counters["referenceNs"] = ns(referenceTime) / frames;
    state.counters["speedup"] = ns(referenceTime) / ns(programTime);
}
BENCHMARK(frameSpeedup);

// Its stages, for comparison with the program's.
void referenceProjection(benchmark::State& state) {
    prepare();
    reference_frame::Scene scene;
    for (auto _ : state) {
        reference_frame::projectScene(scene.state, model::shipEdges, model::spEdges,
                                      scene.shipPoints, scene.spPoints);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(referenceProjection);

void referenceFan(benchmark::State& state) {
    int32_t counter = 200;
    for (auto _ : state) {
        reference_frame::drawFan(++counter, frame);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(referenceFan);

// The reference scene flown to the pose of prepare.
reference_frame::Scene preparedReference() {
    bench_support::loadBundledModels();
    reference_frame::Scene scene;
    for (int n = 0; n < 200; ++n) {
        reference_frame::projectScene(scene.state, model::shipEdges, model::spEdges,
                                      scene.shipPoints, scene.spPoints);
    }
    return scene;
}

void referenceShipLines(benchmark::State& state) {
    const reference_frame::Scene scene = preparedReference();
    for (auto _ : state) {
        for (int e = 1; e <= model::shipEdgeCapacity; ++e) {
            const scene::ScreenPoint& p = scene.shipPoints.entries[2 * e - 1];
            const scene::ScreenPoint& q = scene.shipPoints.entries[2 * e];
            reference_frame::drawLine(
                static_cast<int16_t>(p.x + 160), static_cast<int16_t>(p.y + 50),
                static_cast<int16_t>(q.x + 160), static_cast<int16_t>(q.y + 50), 14, frame);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(referenceShipLines);

void referenceSpModelLines(benchmark::State& state) {
    const reference_frame::Scene scene = preparedReference();
    for (auto _ : state) {
        for (int e = 1; e <= model::spEdgeCapacity; ++e) {
            const scene::ScreenPoint& p = scene.spPoints.entries[2 * e - 1];
            const scene::ScreenPoint& q = scene.spPoints.entries[2 * e];
            if (p.depth >= 0 || q.depth >= 0) {
                reference_frame::drawLine(
                    static_cast<int16_t>(p.x + 160), static_cast<int16_t>(p.y + 300),
                    static_cast<int16_t>(q.x + 160), static_cast<int16_t>(q.y + 300), 2, frame);
            }
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(referenceSpModelLines);

}  // namespace
