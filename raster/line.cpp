#include "raster/line.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "raster/pixels.h"

namespace raster {

namespace {

// The working record of one sloped line. The half-routines exchange its ends so that the
// walk always starts from the same one, which makes the pixels independent of the order
// the caller gave; the differences are wider than 16 bits, so any two 16-bit points make
// a valid line.
struct LineWork {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    int dx = 0;  // abs(x2 - x1)
    int dy = 0;  // abs(y2 - y1)
    uint8_t colour = 0;
};

// Each half-routine has two walks with the same decisions: one that tests every pixel,
// for a line that leaves the drawable area, and one that writes bytes without tests, for a
// line whose two ends are drawable (then its whole box is, and the walk never leaves the
// box). The walks run on local values: the frame's bytes may alias anything the compiler
// cannot see, so a walk through memory would reload it after every pixel.

uint8_t* pixelAt(FrameBuffer& frame, int x, int y) {
    return &frame.pixels[frameWidth * y + x - 1];
}

void plot(int x, int y, uint8_t colour, FrameBuffer& frame) {
    if (isDrawable(x, y)) {
        *pixelAt(frame, x, y) = colour;
    }
}

// Along y, x1 <= x2. After dy / 2 steps the ends share a row (dy even) or sit on adjacent
// rows (dy odd). A tie in the decision moves x too.
void steepTested(const LineWork& work, FrameBuffer& frame) {
    int x1 = work.x1, y1 = work.y1, x2 = work.x2, y2 = work.y2;
    const int step = y1 < y2 ? 1 : -1;
    const int twoDx = 2 * work.dx, twoDy = 2 * work.dy;
    int error = -work.dy;
    for (int n = work.dy / 2; n > 0; --n) {
        plot(x1, y1, work.colour, frame);
        plot(x2, y2, work.colour, frame);
        error += twoDx;
        if (error >= 0) {
            error -= twoDy;
            ++x1;
            --x2;
        }
        y1 += step;
        y2 -= step;
    }
    plot(x1, y1, work.colour, frame);
    if ((work.dy & 1) != 0) {
        plot(x2, y2, work.colour, frame);
    }
}

void steepInside(const LineWork& work, FrameBuffer& frame) {
    const int rowStep = work.y1 < work.y2 ? frameWidth : -frameWidth;
    const int twoDx = 2 * work.dx, twoDy = 2 * work.dy;
    uint8_t* first = pixelAt(frame, work.x1, work.y1);
    uint8_t* second = pixelAt(frame, work.x2, work.y2);
    int error = -work.dy;
    for (int n = work.dy / 2; n > 0; --n) {
        *first = work.colour;
        *second = work.colour;
        error += twoDx;
        const int behind = error >> 31;  // -1 while x stays, else 0
        error -= twoDy & ~behind;
        const int advance = rowStep + behind + 1;
        first += advance;
        second -= advance;
    }
    *first = work.colour;
    if ((work.dy & 1) != 0) {
        *second = work.colour;
    }
}

// Along x, y1 <= y2: the mirror image of the steep walk.
void shallowTested(const LineWork& work, FrameBuffer& frame) {
    int x1 = work.x1, y1 = work.y1, x2 = work.x2, y2 = work.y2;
    const int step = x1 < x2 ? 1 : -1;
    const int twoDx = 2 * work.dx, twoDy = 2 * work.dy;
    int error = -work.dx;
    for (int n = work.dx / 2; n > 0; --n) {
        plot(x1, y1, work.colour, frame);
        plot(x2, y2, work.colour, frame);
        error += twoDy;
        if (error >= 0) {
            error -= twoDx;
            ++y1;
            --y2;
        }
        x1 += step;
        x2 -= step;
    }
    plot(x1, y1, work.colour, frame);
    if ((work.dx & 1) != 0) {
        plot(x2, y2, work.colour, frame);
    }
}

void shallowInside(const LineWork& work, FrameBuffer& frame) {
    const int step = work.x1 < work.x2 ? 1 : -1;
    const int twoDx = 2 * work.dx, twoDy = 2 * work.dy;
    uint8_t* first = pixelAt(frame, work.x1, work.y1);
    uint8_t* second = pixelAt(frame, work.x2, work.y2);
    int error = -work.dx;
    for (int n = work.dx / 2; n > 0; --n) {
        *first = work.colour;
        *second = work.colour;
        error += twoDy;
        const int behind = error >> 31;  // -1 while y stays, else 0
        error -= twoDx & ~behind;
        const int advance = step + (frameWidth & ~behind);
        first += advance;
        second -= advance;
    }
    *first = work.colour;
    if ((work.dx & 1) != 0) {
        *second = work.colour;
    }
}

bool endsDrawable(const LineWork& work) {
    return isDrawable(work.x1, work.y1) && isDrawable(work.x2, work.y2);
}

// For dx <= dy: the walk along y from the end with the smaller x.
void drawSteepLine(LineWork& work, FrameBuffer& frame) {
    if (work.x2 < work.x1) {
        std::swap(work.x1, work.x2);
        std::swap(work.y1, work.y2);
    }
    if (endsDrawable(work)) {
        steepInside(work, frame);
    } else {
        steepTested(work, frame);
    }
}

// For dx > dy: the walk along x from the end with the smaller y.
void drawShallowLine(LineWork& work, FrameBuffer& frame) {
    if (work.y2 < work.y1) {
        std::swap(work.x1, work.x2);
        std::swap(work.y1, work.y2);
    }
    if (endsDrawable(work)) {
        shallowInside(work, frame);
    } else {
        shallowTested(work, frame);
    }
}

// A line whose box lies wholly off the drawable area sets nothing.
bool missesFrame(int x1, int y1, int x2, int y2) {
    return std::max(x1, x2) < 1 || std::min(x1, x2) > frameWidth - 1 || std::max(y1, y2) < 1 ||
           std::min(y1, y2) > frameHeight - 1;
}

}  // namespace

void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, FrameBuffer& frame) {
    // The vertical test comes first, so a single point goes through the vertical span.
    if (x1 == x2) {
        drawVerticalSpan(x1, y1, y2, colour, frame);
        return;
    }
    if (y1 == y2) {
        drawHorizontalSpan(x1, y1, x2, colour, frame);
        return;
    }
    if (missesFrame(x1, y1, x2, y2)) {
        return;
    }
    LineWork work{.x1 = x1,
                  .y1 = y1,
                  .x2 = x2,
                  .y2 = y2,
                  .dx = std::abs(x2 - x1),
                  .dy = std::abs(y2 - y1),
                  .colour = colour};
    if (work.dx > work.dy) {
        drawShallowLine(work, frame);
    } else {
        drawSteepLine(work, frame);  // 45 degrees walks along y
    }
}

}  // namespace raster
