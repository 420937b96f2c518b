// The clipped pixel and the two spans, the primitives every line ends up in.
#pragma once

#include <algorithm>
#include <cstdint>

#include "raster/frame_buffer.h"

namespace raster {

// A point is drawn only for x in 1..319 and y in 1..199 and lands in row y, column x - 1,
// so row 0 and column 319 are never written.
inline bool isDrawable(int x, int y) {
    return static_cast<unsigned>(x - 1) < frameWidth - 1 &&
           static_cast<unsigned>(y - 1) < frameHeight - 1;
}

inline void plotPixel(int16_t x, int16_t y, uint8_t colour, FrameBuffer& frame) {
    if (isDrawable(x, y)) {
        frame.pixels[frameWidth * y + x - 1] = colour;
    }
}

// The drawable part of a span: first..last, none when first > last.
struct PixelRange {
    int first = 0;
    int last = -1;
};

// Every x from min(x1, x2) to max(x1, x2), both ends included, cut to the drawable columns.
inline PixelRange horizontalSpanRange(int x1, int x2) {
    return {std::max(std::min(x1, x2), 1), std::min(std::max(x1, x2), frameWidth - 1)};
}
// Every y from min(y1, y2) up to but not including max(y1, y2), one when y1 = y2, cut to
// the drawable rows.
inline PixelRange verticalSpanRange(int y1, int y2) {
    // The larger end is left out, except when both ends are the same point.
    const int bottom = std::max(y1, y2) - (y1 == y2 ? 0 : 1);
    return {std::max(std::min(y1, y2), 1), std::min(bottom, frameHeight - 1)};
}

// Every x from min(x1, x2) to max(x1, x2), both ends included.
void drawHorizontalSpan(int16_t x1, int16_t y, int16_t x2, uint8_t colour, FrameBuffer& frame);
// Every y from min(y1, y2) up to but not including max(y1, y2); one pixel when y1 = y2.
void drawVerticalSpan(int16_t x, int16_t y1, int16_t y2, uint8_t colour, FrameBuffer& frame);

}  // namespace raster
