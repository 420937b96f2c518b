// drawLine on lines of the lengths a frame holds, at many slopes, all on the screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "raster/frame_buffer.h"
#include "raster/line.h"

namespace {

constexpr std::size_t lineCount = 256;

struct Line {
    int16_t x1;
    int16_t y1;
    int16_t x2;
    int16_t y2;
};

// Lines of lengthPixels pixels along their major axis, every other one steep where that
// fits on the screen.
std::vector<Line> linesOfLength(int lengthPixels) {
    std::mt19937 random(static_cast<unsigned>(lengthPixels));
    std::vector<Line> lines;
    for (std::size_t n = 0; n < lineCount; ++n) {
        const bool steep = n % 2 == 1 && lengthPixels < 199;
        const int major = lengthPixels - 1;
        const int minor =
            std::uniform_int_distribution<int>(0, std::min(major, steep ? 318 : 198))(random);
        const int width = steep ? minor : major, height = steep ? major : minor;
        const int x = std::uniform_int_distribution<int>(1, 319 - width)(random);
        const int y = std::uniform_int_distribution<int>(1, 199 - height)(random);
        const bool rising = random() % 2 == 0;
        lines.push_back({static_cast<int16_t>(x), static_cast<int16_t>(rising ? y + height : y),
                         static_cast<int16_t>(x + width),
                         static_cast<int16_t>(rising ? y : y + height)});
    }
    return lines;
}

void drawLine(benchmark::State& state) {
    const std::vector<Line> lines = linesOfLength(static_cast<int>(state.range(0)));
    static raster::FrameBuffer frame;
    std::size_t next = 0;
    for (auto _ : state) {
        const Line& line = lines[next];
        next = (next + 1) % lineCount;
        raster::drawLine(line.x1, line.y1, line.x2, line.y2, 7, frame);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));  // pixels
}
BENCHMARK(drawLine)->Arg(5)->Arg(30)->Arg(100)->Arg(300);

}  // namespace
