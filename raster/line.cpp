#include "raster/line.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "raster/pixels.h"

namespace raster {

namespace {

// The walks run on local copies of the record and write it back at the end: the frame's
// bytes may alias the record, so stepping it in place would reload it after every pixel.
struct Walk {
    int x1;
    int y1;
    int x2;
    int y2;
    int error;
    int step;
    int twoDx;
    int twoDy;
    uint8_t colour;
};

Walk walkOf(const LineWork& work) {
    return Walk{.x1 = work.x1,
                .y1 = work.y1,
                .x2 = work.x2,
                .y2 = work.y2,
                .error = work.error,
                .step = work.step,
                .twoDx = work.twoDx,
                .twoDy = work.twoDy,
                .colour = work.colour};
}

void storeWalk(const Walk& walk, LineWork& work) {
    work.x1 = static_cast<int16_t>(walk.x1);
    work.y1 = static_cast<int16_t>(walk.y1);
    work.x2 = static_cast<int16_t>(walk.x2);
    work.y2 = static_cast<int16_t>(walk.y2);
    work.error = walk.error;
}

void plot(int x, int y, uint8_t colour, FrameBuffer& frame) {
    plotPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour, frame);
}

uint8_t* pixelAt(FrameBuffer& frame, int x, int y) {
    return &frame.pixels[frameWidth * y + x - 1];
}

// Both ends drawable: the whole box is, and the walk never leaves the box, so its pixels
// need no test. The pixels are those of the tested walk.
bool wholeLineDrawable(const Walk& walk) {
    return isDrawable(walk.x1, walk.y1) && isDrawable(walk.x2, walk.y2);
}

void walkSteepTested(Walk& walk, FrameBuffer& frame) {
    while (std::abs(walk.y2 - walk.y1) >= 2) {
        plot(walk.x1, walk.y1, walk.colour, frame);
        plot(walk.x2, walk.y2, walk.colour, frame);
        walk.error += walk.twoDx;
        if (walk.error >= 0) {  // a tie moves x too
            walk.error -= walk.twoDy;
            ++walk.x1;
            --walk.x2;
        }
        walk.y1 += walk.step;
        walk.y2 -= walk.step;
    }
    // The ends now share a row or sit on adjacent rows.
    plot(walk.x1, walk.y1, walk.colour, frame);
    if (walk.y1 != walk.y2) {
        plot(walk.x2, walk.y2, walk.colour, frame);
    }
}

// The same decisions without tests and without branches that depend on the slope.
void walkSteepInside(Walk& walk, FrameBuffer& frame) {
    uint8_t* const start = pixelAt(frame, walk.x1, walk.y1);
    uint8_t* first = start;
    uint8_t* second = pixelAt(frame, walk.x2, walk.y2);
    const int rowStep = frameWidth * walk.step;
    const int steps = std::abs(walk.y2 - walk.y1) / 2;
    for (int n = 0; n < steps; ++n) {
        *first = walk.colour;
        *second = walk.colour;
        const int raised = walk.error + walk.twoDx;
        const int behind = raised >> 31;  // -1 while x stays, else 0
        walk.error = raised - (walk.twoDy & ~behind);
        first += rowStep + behind + 1;
        second -= rowStep + behind + 1;
    }
    // Both ends moved along x the same number of times.
    const auto xMoves = static_cast<int>(first - start) - steps * rowStep;
    walk.x1 += xMoves;
    walk.x2 -= xMoves;
    walk.y1 += steps * walk.step;
    walk.y2 -= steps * walk.step;
    *first = walk.colour;
    if (walk.y1 != walk.y2) {
        *second = walk.colour;
    }
}

void walkShallowTested(Walk& walk, FrameBuffer& frame) {
    while (std::abs(walk.x2 - walk.x1) >= 2) {
        plot(walk.x1, walk.y1, walk.colour, frame);
        plot(walk.x2, walk.y2, walk.colour, frame);
        walk.error += walk.twoDy;
        if (walk.error >= 0) {  // a tie moves y too
            walk.error -= walk.twoDx;
            ++walk.y1;
            --walk.y2;
        }
        walk.x1 += walk.step;
        walk.x2 -= walk.step;
    }
    plot(walk.x1, walk.y1, walk.colour, frame);
    if (walk.x1 != walk.x2) {
        plot(walk.x2, walk.y2, walk.colour, frame);
    }
}

void walkShallowInside(Walk& walk, FrameBuffer& frame) {
    uint8_t* const start = pixelAt(frame, walk.x1, walk.y1);
    uint8_t* first = start;
    uint8_t* second = pixelAt(frame, walk.x2, walk.y2);
    const int steps = std::abs(walk.x2 - walk.x1) / 2;
    for (int n = 0; n < steps; ++n) {
        *first = walk.colour;
        *second = walk.colour;
        const int raised = walk.error + walk.twoDy;
        const int behind = raised >> 31;  // -1 while y stays, else 0
        walk.error = raised - (walk.twoDx & ~behind);
        const int advance = walk.step + (frameWidth & ~behind);
        first += advance;
        second -= advance;
    }
    const auto yMoves = (static_cast<int>(first - start) - steps * walk.step) / frameWidth;
    walk.y1 += yMoves;
    walk.y2 -= yMoves;
    walk.x1 += steps * walk.step;
    walk.x2 -= steps * walk.step;
    *first = walk.colour;
    if (walk.x1 != walk.x2) {
        *second = walk.colour;
    }
}

// The walks for a line whose two ends are drawable, from the caller's ends without the
// working record: the same decisions as the record's walks. After dx / 2 (or dy / 2)
// steps the ends meet on one pixel when the major difference is even, else on two.
void shallowInside(int x1, int y1, int x2, int y2, int dx, int dy, uint8_t colour,
                   FrameBuffer& frame) {
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int step = x1 < x2 ? 1 : -1;
    uint8_t* first = pixelAt(frame, x1, y1);
    uint8_t* second = pixelAt(frame, x2, y2);
    const int twoDx = 2 * dx, twoDy = 2 * dy;
    int error = -dx;
    for (int n = dx / 2; n > 0; --n) {
        *first = colour;
        *second = colour;
        error += twoDy;
        const int behind = error >> 31;  // -1 while y stays, else 0
        error -= twoDx & ~behind;
        const int advance = step + (frameWidth & ~behind);
        first += advance;
        second -= advance;
    }
    *first = colour;
    if ((dx & 1) != 0) {
        *second = colour;
    }
}

void steepInside(int x1, int y1, int x2, int y2, int dx, int dy, uint8_t colour,
                 FrameBuffer& frame) {
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int rowStep = y1 < y2 ? frameWidth : -frameWidth;
    uint8_t* first = pixelAt(frame, x1, y1);
    uint8_t* second = pixelAt(frame, x2, y2);
    const int twoDx = 2 * dx, twoDy = 2 * dy;
    int error = -dy;
    for (int n = dy / 2; n > 0; --n) {
        *first = colour;
        *second = colour;
        error += twoDx;
        const int behind = error >> 31;  // -1 while x stays, else 0
        error -= twoDy & ~behind;
        const int advance = rowStep + behind + 1;
        first += advance;
        second -= advance;
    }
    *first = colour;
    if ((dy & 1) != 0) {
        *second = colour;
    }
}

// A line whose box lies wholly off the drawable area sets nothing.
bool missesFrame(int x1, int y1, int x2, int y2) {
    return std::max(x1, x2) < 1 || std::min(x1, x2) > frameWidth - 1 || std::max(y1, y2) < 1 ||
           std::min(y1, y2) > frameHeight - 1;
}

}  // namespace

void drawSteepLine(LineWork& work) {
    if (work.x2 < work.x1) {
        std::swap(work.x1, work.x2);
        std::swap(work.y1, work.y2);
    }
    work.step = work.y1 < work.y2 ? 1 : -1;
    work.error = -work.dy;
    Walk walk = walkOf(work);
    if (wholeLineDrawable(walk)) {
        walkSteepInside(walk, work.frame);
    } else {
        walkSteepTested(walk, work.frame);
    }
    storeWalk(walk, work);
}

void drawShallowLine(LineWork& work) {
    if (work.y2 < work.y1) {
        std::swap(work.x1, work.x2);
        std::swap(work.y1, work.y2);
    }
    work.step = work.x1 < work.x2 ? 1 : -1;
    work.error = -work.dx;
    Walk walk = walkOf(work);
    if (wholeLineDrawable(walk)) {
        walkShallowInside(walk, work.frame);
    } else {
        walkShallowTested(walk, work.frame);
    }
    storeWalk(walk, work);
}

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
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    if (isDrawable(x1, y1) && isDrawable(x2, y2)) {
        if (dx > dy) {
            shallowInside(x1, y1, x2, y2, dx, dy, colour, frame);
        } else {
            steepInside(x1, y1, x2, y2, dx, dy, colour, frame);
        }
        return;
    }
    if (missesFrame(x1, y1, x2, y2)) {
        return;
    }
    LineWork work{.x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .colour = colour, .frame = frame};
    work.dx = dx;
    work.dy = dy;
    work.twoDx = 2 * dx;
    work.twoDy = 2 * dy;
    if (work.dx > work.dy) {
        drawShallowLine(work);
    } else {
        drawSteepLine(work);  // 45 degrees walks along y
    }
}

}  // namespace raster
