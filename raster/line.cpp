#include "raster/line.h"

#include <algorithm>
#include <array>
#include <cstddef>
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
    int dx = 0;           // abs(x2 - x1)
    int dy = 0;           // abs(y2 - y1)
    bool inside = false;  // both ends drawable
};

// One walk along either axis: the ends step toward each other along the major axis, and
// also along the minor axis when the decision term reaches 0 (so a tie moves too). After
// major / 2 steps they meet on one pixel (major even) or on two neighbours (major odd).
struct Walk {
    int major = 0;  // the larger difference (dy for 45 degrees)
    int minor = 0;
    // One step of the first end in x and y along each axis; the second end steps back.
    int majorX = 0;
    int majorY = 0;
    int minorX = 0;
    int minorY = 0;
};

std::ptrdiff_t offsetOf(int x, int y) {
    return std::ptrdiff_t{frameWidth} * y + x - 1;
}

// Where a line's pixels go: into the frame in the line's colour, and also their offsets into
// a list. Both walk the same code, so the list holds exactly the pixels the frame gets.
struct FramePixels {
    static constexpr bool eachOnce = false;
    FrameBuffer* frame = nullptr;
    uint8_t colour = 0;
    void set(std::ptrdiff_t offset) const { frame->pixels[offset] = colour; }
    void horizontalSpan(int16_t x1, int16_t y, int16_t x2) const {
        drawHorizontalSpan(x1, y, x2, colour, *frame);
    }
    void verticalSpan(int16_t x, int16_t y1, int16_t y2) const {
        drawVerticalSpan(x, y1, y2, colour, *frame);
    }
};

struct ListedPixels {
    static constexpr bool eachOnce = true;
    uint16_t* next = nullptr;
    FrameBuffer* frame = nullptr;
    uint8_t colour = 0;
    void set(std::ptrdiff_t offset) {
        frame->pixels[offset] = colour;
        *next++ = static_cast<uint16_t>(offset);
    }
    void horizontalSpan(int16_t x1, int16_t y, int16_t x2) {
        const PixelRange row = horizontalSpanRange(x1, x2);
        for (int x = row.first; isDrawable(1, y) && x <= row.last; ++x) {
            set(offsetOf(x, y));
        }
    }
    void verticalSpan(int16_t x, int16_t y1, int16_t y2) {
        const PixelRange column = verticalSpanRange(y1, y2);
        for (int y = column.first; isDrawable(x, 1) && y <= column.last; ++y) {
            set(offsetOf(x, y));
        }
    }
};

template <typename Pixels>
void plot(int x, int y, Pixels& pixels) {
    if (isDrawable(x, y)) {
        pixels.set(offsetOf(x, y));
    }
}

// Each walk runs on local values (its own copy of where the pixels go, too): the frame's
// bytes may alias anything the compiler cannot see, so a walk through memory would reload
// it after every pixel. Both are built into each half-routine, where the steps along the
// axes are constants.

// Every pixel tested, for a line that leaves the drawable area.
template <typename Pixels>
[[gnu::always_inline]] inline void walkTested(const LineWork& work, Walk walk, Pixels& into) {
    Pixels pixels = into;
    int x1 = work.x1, y1 = work.y1, x2 = work.x2, y2 = work.y2;
    const int twoMajor = 2 * walk.major, twoMinor = 2 * walk.minor;
    int error = -walk.major;
    for (int n = walk.major / 2; n > 0; --n) {
        plot(x1, y1, pixels);
        plot(x2, y2, pixels);
        error += twoMinor;
        if (error >= 0) {
            error -= twoMajor;
            x1 += walk.minorX;
            y1 += walk.minorY;
            x2 -= walk.minorX;
            y2 -= walk.minorY;
        }
        x1 += walk.majorX;
        y1 += walk.majorY;
        x2 -= walk.majorX;
        y2 -= walk.majorY;
    }
    plot(x1, y1, pixels);
    if ((walk.major & 1) != 0) {
        plot(x2, y2, pixels);
    }
    into = pixels;
}

// ceil(2^32 / major) for every major difference of a line inside the frame.
constexpr auto reciprocals = [] {
    std::array<uint64_t, frameWidth> table{};
    for (std::size_t major = 1; major < table.size(); ++major) {
        table[major] = ((uint64_t{1} << 32) + major - 1) / major;
    }
    return table;
}();

// No tests, for a line whose two ends are drawable: then its whole box is, and the walk
// never leaves the box. The decisions in closed form: after k steps an end has moved
// floor((2k minor + major) / (2 major)) times along the minor axis, the number of times
// the decision term has reached 0. Counted in 32.32 fixed point from 1/2 by minor / major
// rounded up, that is exact here: the count never falls below the exact quotient and
// exceeds it by less than k minor / 2^32 < 2^-16 (k < 160, minor < 320), while a quotient
// that is not whole lies at least 1 / (2 major) > 2^-10 below the next integer. So each step
// waits for one addition only, not for the decision before it.
template <typename Pixels>
[[gnu::always_inline]] inline void walkInside(const LineWork& work, Walk walk, Pixels& into) {
    Pixels pixels = into;
    const std::ptrdiff_t majorStep = walk.majorX + frameWidth * walk.majorY;
    const std::ptrdiff_t minorStep = walk.minorX + frameWidth * walk.minorY;
    const uint64_t slope = static_cast<uint64_t>(walk.minor) * reciprocals[walk.major];
    const std::ptrdiff_t first = offsetOf(work.x1, work.y1);
    const std::ptrdiff_t second = offsetOf(work.x2, work.y2);
    std::ptrdiff_t along = 0;
    uint64_t minorMoves = uint64_t{1} << 31;  // 1/2
    const auto offset = [&] {
        return along + static_cast<std::ptrdiff_t>(minorMoves >> 32) * minorStep;
    };
    for (int n = walk.major / 2; n > 0; --n) {
        pixels.set(first + offset());
        pixels.set(second - offset());
        along += majorStep;
        minorMoves += slope;
    }
    pixels.set(first + offset());
    // Meeting on one pixel, the second end stands on it too: the frame takes that pixel
    // again rather than a branch, a list only once.
    if constexpr (Pixels::eachOnce) {
        if ((walk.major & 1) != 0) {
            pixels.set(second - offset());
        }
    } else {
        pixels.set((walk.major & 1) != 0 ? second - offset() : first + offset());
    }
    into = pixels;
}

template <typename Pixels>
[[gnu::always_inline]] inline void walkLine(const LineWork& work, Walk walk, Pixels& pixels) {
    if (work.inside) {
        walkInside(work, walk, pixels);
    } else {
        walkTested(work, walk, pixels);
    }
}

// For dx <= dy: along y from the end with the smaller x, so x only grows.
template <typename Pixels>
void drawSteepLine(LineWork& work, Pixels& pixels) {
    if (work.x2 < work.x1) {
        std::swap(work.x1, work.x2);
        std::swap(work.y1, work.y2);
    }
    walkLine(
        work,
        Walk{.major = work.dy, .minor = work.dx, .majorY = work.y1 < work.y2 ? 1 : -1, .minorX = 1},
        pixels);
}

// For dx > dy: along x from the end with the smaller y, so y only grows.
template <typename Pixels>
void drawShallowLine(LineWork& work, Pixels& pixels) {
    if (work.y2 < work.y1) {
        std::swap(work.x1, work.x2);
        std::swap(work.y1, work.y2);
    }
    walkLine(
        work,
        Walk{.major = work.dx, .minor = work.dy, .majorX = work.x1 < work.x2 ? 1 : -1, .minorY = 1},
        pixels);
}

template <typename Pixels>
void setLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Pixels& pixels) {
    // The vertical test comes first, so a single point goes through the vertical span.
    if (x1 == x2) {
        pixels.verticalSpan(x1, y1, y2);
        return;
    }
    if (y1 == y2) {
        pixels.horizontalSpan(x1, y1, x2);
        return;
    }
    const bool inside = isDrawable(x1, y1) && isDrawable(x2, y2);
    if (!inside && !lineCanShow(x1, y1, x2, y2)) {
        return;
    }
    LineWork work{.x1 = x1,
                  .y1 = y1,
                  .x2 = x2,
                  .y2 = y2,
                  .dx = std::abs(x2 - x1),
                  .dy = std::abs(y2 - y1),
                  .inside = inside};
    if (work.dx > work.dy) {
        drawShallowLine(work, pixels);
    } else {
        drawSteepLine(work, pixels);  // 45 degrees walks along y
    }
}

}  // namespace

void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, FrameBuffer& frame) {
    FramePixels pixels{.frame = &frame, .colour = colour};
    setLine(x1, y1, x2, y2, pixels);
}

uint16_t* drawAndListLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour,
                          FrameBuffer& frame, uint16_t* list) {
    ListedPixels pixels{.next = list, .frame = &frame, .colour = colour};
    setLine(x1, y1, x2, y2, pixels);
    return pixels.next;
}

}  // namespace raster
