#include "raster/pixels.h"

#include <cstring>

namespace raster {

// Both spans clip their range to the drawable area first: the same pixels as testing each
// one, without walking the parts that are off the frame.

void drawHorizontalSpan(int16_t x1, int16_t y, int16_t x2, uint8_t colour, FrameBuffer& frame) {
    if (!isDrawable(1, y)) {
        return;
    }
    const PixelRange row = horizontalSpanRange(x1, x2);
    if (row.first <= row.last) {
        std::memset(&frame.pixels[frameWidth * y + row.first - 1], colour,
                    static_cast<std::size_t>(row.last - row.first + 1));
    }
}

void drawVerticalSpan(int16_t x, int16_t y1, int16_t y2, uint8_t colour, FrameBuffer& frame) {
    if (!isDrawable(x, 1)) {
        return;
    }
    const PixelRange column = verticalSpanRange(y1, y2);
    for (int y = column.first; y <= column.last; ++y) {
        frame.pixels[frameWidth * y + x - 1] = colour;
    }
}

}  // namespace raster
