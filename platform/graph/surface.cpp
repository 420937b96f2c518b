/*
 * Walks a line by integer error steps and writes only the pixels on the screen. Off-screen steps
 * are walked and counted too, so both counts together give the line's full length.
 */
#include "platform/graph/surface.h"

#include <cstdlib>

namespace graph {

LinePixels plotLine(uint8_t* pixels, int x1, int y1, int x2, int y2, uint8_t colour) {
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int stepX = x1 < x2 ? 1 : -1;
    const int stepY = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    int x = x1;
    int y = y1;
    LinePixels count;
    for (;;) {
        if (x >= 0 && x < screenWidth && y >= 0 && y < screenHeight) {
            pixels[y * screenWidth + x] = colour;
            ++count.plotted;
        } else {
            ++count.clipped;
        }
        if (x == x2 && y == y2) {
            return count;
        }
        // Both tests need the error from before either step; from (0,0) to (2,1) this visits (1,1)
        // between.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

}  // namespace graph
