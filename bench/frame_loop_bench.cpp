// The frame loop as it runs on the machine (its clear, the key poll, the projection and the
// picture, the copy to video memory) beside its floor: clearing the whole frame, storing
// each pixel that the frame's lines store, one after the other from a list, and copying the
// whole frame to video memory, for the same frames and timed in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "driver/program.h"
#include "driver/program_state.h"
#include "model/load_models.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/services.h"
#include "raster/frame_buffer.h"
#include "raster/line.h"
#include "scene/flight_state.h"
#include "scene/frame_lines.h"
#include "scene/scene_state.h"

namespace {

// The frames timed: a block of them from a moment a few seconds into the flight, again and
// again.
constexpr int firstFrame = 600;
constexpr int blockFrames = 32;

pc::MachineConfig noSpeedLimit() {
    pc::MachineConfig config;
    config.framesPerSecond = 0;
    return config;
}

// The program as start-up leaves it for the frame loop (in mode 13h, the models read, the
// frame buffer from the heap), on a machine with no speed limit.
struct LoopMachine {
    LoopMachine() : machine(noSpeedLimit()), scope(machine) {
        machine.files().mapDrive('C', TAEDQUEN_DATA_DIR "/c");
        scene::resetScene();
        model::loadModels("C:\\TaEdQuen\\");
        platform::biosSetVideoMode(0x13);
        driver::frameBufferBlock = platform::heapAllocate(raster::frameBytes);
        driver::frameBuffer =
            reinterpret_cast<raster::FrameBuffer*>(platform::memoryAt(driver::frameBufferBlock));
        driver::drawnRows = raster::allRows();
        driver::verticalOffset = 60;
    }
    pc::Machine machine;
    pc::MachineScope scope;
};

// What a frame starts from: the flight, the frame count and the ship's row.
struct FlightMoment {
    scene::FlightState flight = scene::flightState;
    int32_t frameCounter = scene::frameCounter;
    int16_t verticalOffset = driver::verticalOffset;
    void restore() const {
        scene::flightState = flight;
        scene::frameCounter = frameCounter;
        driver::verticalOffset = verticalOffset;
    }
};

// The pixels a frame's lines store, in the order they store them.
struct FrameStores {
    std::vector<uint16_t> offsets;
    std::vector<uint8_t> colours;
};

// Each line drawn on its own: a line never sets a pixel twice, so its pixels are its stores.
FrameStores storesOfTheFrameDrawn() {
    FrameStores stores;
    static raster::FrameBuffer alone;
    const auto line = [&](int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
        raster::drawLine(x1, y1, x2, y2, colour, alone);
        // Its pixels lie in the box of its ends, as far as it is on the frame.
        const int top = std::max(std::min<int>(y1, y2), 0);
        const int bottom = std::min(std::max<int>(y1, y2), raster::frameHeight - 1);
        const int left = std::max(std::min<int>(x1, x2), 1) - 1;
        const int right = std::min(std::max<int>(x1, x2), raster::frameWidth) - 1;
        for (int row = top; row <= bottom; ++row) {
            for (int offset = raster::frameWidth * row + left;
                 offset <= raster::frameWidth * row + right; ++offset) {
                if (alone.pixels[offset] != 0) {
                    stores.offsets.push_back(static_cast<uint16_t>(offset));
                    stores.colours.push_back(colour);
                    alone.pixels[offset] = 0;
                }
            }
        }
    };
    scene::forEachFanLine(line);
    scene::forEachSpLine(line);
    scene::forEachShipLine(14, driver::verticalOffset, line);
    return stores;
}

double nanoseconds(std::chrono::steady_clock::duration d) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

// A block of the loop's frames, then the floor of the same frames, in turn, so that the
// machine's changing speed reaches both alike. overFloor is how many times the floor's time
// the loop takes; the floor's three parts are also timed each in a row of its own. The
// argument steers the ship (Left) every that many frames, 0 never: a held key repeats about
// every sixth frame, and steering every frame leaves nothing of the ship to carry over.
void frameLoopOverFloor(benchmark::State& state) {
    LoopMachine loop;
    const auto steeredEvery = static_cast<int>(state.range(0));
    // Frame n of the block, its key first.
    const auto runFrame = [&](int n) {
        if (steeredEvery > 0 && n % steeredEvery == 0) {
            loop.machine.keyboard().push(0x4B00);
        }
        driver::runFrame();
    };
    for (int n = 0; n < firstFrame; ++n) {
        driver::runFrame();
    }
    const FlightMoment start;
    std::vector<FrameStores> stores;
    for (int n = 0; n < blockFrames; ++n) {
        runFrame(n);
        stores.push_back(storesOfTheFrameDrawn());
    }
    static raster::FrameBuffer floorFrame;
    static uint8_t floorVideo[raster::frameBytes];
    // Known outside: so no copy to it is left out.
    benchmark::DoNotOptimize(floorVideo);
    const auto clear = [] { std::memset(floorFrame.pixels, 0, raster::frameBytes); };
    const auto store = [](const FrameStores& frame) {
        const std::size_t count = frame.offsets.size();
        for (std::size_t k = 0; k < count; ++k) {
            floorFrame.pixels[frame.offsets[k]] = frame.colours[k];
        }
    };
    const auto copy = [] { std::memcpy(floorVideo, floorFrame.pixels, raster::frameBytes); };

    using Clock = std::chrono::steady_clock;
    Clock::duration loopTime{}, floorTime{}, clearTime{}, storeTime{}, copyTime{};
    for (auto _ : state) {
        start.restore();
        const auto loopStart = Clock::now();
        for (int n = 0; n < blockFrames; ++n) {
            runFrame(n);
        }
        const auto floorStart = Clock::now();
        for (const FrameStores& frame : stores) {
            clear();
            store(frame);
            copy();
            benchmark::ClobberMemory();
        }
        const auto partsStart = Clock::now();
        for (int n = 0; n < blockFrames; ++n) {
            clear();
            benchmark::ClobberMemory();
        }
        const auto storesStart = Clock::now();
        for (const FrameStores& frame : stores) {
            store(frame);
            benchmark::ClobberMemory();
        }
        const auto copiesStart = Clock::now();
        for (int n = 0; n < blockFrames; ++n) {
            copy();
            benchmark::ClobberMemory();
        }
        const auto end = Clock::now();
        loopTime += floorStart - loopStart;
        floorTime += partsStart - floorStart;
        clearTime += storesStart - partsStart;
        storeTime += copiesStart - storesStart;
        copyTime += end - copiesStart;
    }
    std::size_t storeCount = 0;
    for (const FrameStores& frame : stores) {
        storeCount += frame.offsets.size();
    }
    const double frames = static_cast<double>(state.iterations()) * blockFrames;
    state.counters["loopNs"] = nanoseconds(loopTime) / frames;
    state.counters["floorNs"] = nanoseconds(floorTime) / frames;
    state.counters["clearNs"] = nanoseconds(clearTime) / frames;
    state.counters["storesNs"] = nanoseconds(storeTime) / frames;
    state.counters["copyNs"] = nanoseconds(copyTime) / frames;
    state.counters["stores"] = static_cast<double>(storeCount) / blockFrames;
    state.counters["overFloor"] = nanoseconds(loopTime) / nanoseconds(floorTime);
}
BENCHMARK(frameLoopOverFloor)->ArgName("steeredEvery")->Arg(0)->Arg(6)->Arg(1);

}  // namespace
