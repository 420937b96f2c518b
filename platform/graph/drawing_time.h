// How long the library's drawing takes in machine time: the pace of a period machine (a
// 486 at 33 MHz with a local-bus VGA) drawing into the planar 16-colour mode, where each
// pixel of a line is a read-modify-write of video memory through the bit mask and each
// segment of a line or a stroke has its set-up. Clearing writes the four planes at once.
#pragma once

#include <cstdint>

namespace graph {

// Nanoseconds of machine time.
using TimeNs = int64_t;

struct DrawingPace {
    static constexpr TimeNs callNs = 10'000;    // entering the library, the clipping set-up
    static constexpr TimeNs segmentNs = 3'000;  // one line or stroke segment's set-up
    static constexpr TimeNs pixelNs = 150;      // one pixel of a line
    static constexpr TimeNs clearByteNs = 50;   // one byte of the 38400 a plane holds
};

// A drawing call of segments segments that together touch pixels pixels (on the screen or
// clipped off it: the clipping is done per pixel, as the walk reaches it).
constexpr TimeNs drawingTimeNs(int segments, int pixels) {
    return DrawingPace::callNs + segments * DrawingPace::segmentNs + pixels * DrawingPace::pixelNs;
}

// ClearDevice: every byte of the planes.
constexpr TimeNs clearingTimeNs(int width, int height) {
    return DrawingPace::callNs + width * height / 8 * DrawingPace::clearByteNs;
}

}  // namespace graph
