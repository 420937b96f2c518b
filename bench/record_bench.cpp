// The recorder's conversion of one picture into what the encoder takes, at the two
// graphics modes' sizes.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/host/record/recording_format.h"
#include "platform/host/record/video_frames.h"

namespace {

pc::IndexedImage noise(int width, int height) {
    // The fixed seed gives the same picture on every run, so timings of different builds compare
    // like with like.
    std::mt19937 random(1);
    pc::IndexedImage image;
    image.width = width;
    image.height = height;
    for (auto& colour : image.palette) {
        colour = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                  static_cast<uint8_t>(random())};
    }
    // One index per pixel, so 320 by 200 gives 64000 bytes; both factors are widened before they
    // are multiplied.
    image.indices.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (uint8_t& index : image.indices) {
        index = static_cast<uint8_t>(random());
    }
    return image;
}

void recordedFrame(benchmark::State& state) {
    const auto pixels = static_cast<host::VideoPixels>(state.range(0));
    const pc::IndexedImage image =
        noise(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    // The maker and the output vector are made once outside the timed loop, so their construction
    // is not measured and each pass reuses them.
    host::VideoFrameMaker maker(pixels, host::VideoFormat::width, host::VideoFormat::height);
    std::vector<uint8_t> frame;
    for (auto _ : state) {
        maker.make(image, frame);
        // Makes the result count as used, so that the compiler cannot drop the conversion.
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(recordedFrame)
    ->ArgNames({"bgr0", "width", "height"})
    ->Args({static_cast<int>(host::VideoPixels::yuv420p), 320, 200})
    ->Args({static_cast<int>(host::VideoPixels::yuv420p), 640, 480})
    ->Args({static_cast<int>(host::VideoPixels::bgr0), 320, 200})
    ->Args({static_cast<int>(host::VideoPixels::bgr0), 640, 480});

}  // namespace
