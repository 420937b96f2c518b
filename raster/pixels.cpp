#include "raster/pixels.h"

#include <algorithm>
#include <cstring>

namespace raster {

// Both spans clip their range to the drawable area first: the same pixels as testing each
// one, without walking the parts that are off the frame.

void drawHorizontalSpan(int16_t x1, int16_t y, int16_t x2, uint8_t colour, FrameBuffer& frame) {
    if (!isDrawable(1, y)) {
        return;
    }
    const int first = std::max<int>(std::min(x1, x2), 1);
    const int last = std::min<int>(std::max(x1, x2), frameWidth - 1);
    if (first <= last) {
        std::memset(&frame.pixels[frameWidth * y + first - 1], colour,
                    static_cast<std::size_t>(last - first + 1));
    }
}

void drawVerticalSpan(int16_t x, int16_t y1, int16_t y2, uint8_t colour, FrameBuffer& frame) {
    if (!isDrawable(x, 1)) {
        return;
    }
    const int top = std::min(y1, y2);
    // The larger end is left out, except when both ends are the same point.
    const int bottom = std::max<int>(y1, y2) - (y1 == y2 ? 0 : 1);
    const int first = std::max(top, 1);
    const int last = std::min(bottom, frameHeight - 1);
    for (int y = first; y <= last; ++y) {
        frame.pixels[frameWidth * y + x - 1] = colour;
    }
}

}  // namespace raster
