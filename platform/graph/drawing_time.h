// How long the library's drawing takes in machine time: the pace of a period machine (a
// 486 at 33 MHz with a local-bus VGA) drawing into the planar 16-colour mode, where each
// pixel of a line is a read-modify-write of video memory through the bit mask and each
// segment of a line or a stroke has its set-up. Clearing writes the four planes at once.
#pragma once

#include "platform/pc/machine_time.h"

namespace graph {

struct DrawingPace {
    static constexpr pc::TimeNs callNs = 10'000;    // entering the library, the clipping set-up
    static constexpr pc::TimeNs segmentNs = 3'000;  // one line or stroke segment's set-up
    static constexpr pc::TimeNs pixelNs = 150;      // one pixel of a line
    static constexpr pc::TimeNs clearByteNs = 50;   // one byte of the 38400 a plane holds
};

// A drawing call of segments segments that together touch pixels pixels (on the screen or
// clipped off it: the clipping is done per pixel, as the walk reaches it).
constexpr pc::TimeNs drawingTimeNs(int segments, int pixels) {
    return DrawingPace::callNs + segments * DrawingPace::segmentNs + pixels * DrawingPace::pixelNs;
}

// ClearDevice: every byte of the planes.
constexpr pc::TimeNs clearingTimeNs(int width, int height) {
    return DrawingPace::callNs + width * height / 8 * DrawingPace::clearByteNs;
}

}  // namespace graph
