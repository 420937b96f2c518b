#include "scene/fan_geometry.h"

#include <array>
#include <cmath>

namespace scene {

namespace {

double fanRadians(int32_t frameCounter, int line) {
    return static_cast<double>(frameCounter) / fanFramesPerRadian +
           static_cast<double>(line) / fanLinesPerRadian;
}

// The sine and cosine of each line's step from the start angle, made once.
struct Steps {
    std::array<double, fanLineCount> cos{};
    std::array<double, fanLineCount> sin{};
    Steps() {
        for (int i = 0; i < fanLineCount; ++i) {
            const double step = static_cast<double>(i) / fanLinesPerRadian;
            cos[static_cast<std::size_t>(i)] = std::cos(step);
            sin[static_cast<std::size_t>(i)] = std::sin(step);
        }
    }
};

const Steps& steps() {
    static const Steps made;
    return made;
}

// Truncation toward zero of a value known only within margin: nothing when an integer
// lies that close, since the exact value could then fall on either side of it.
// The values stay within the fan's radius, so the conversion is exact and the rest, the
// distance past the integer toward zero, too.
bool truncateSurely(double value, double margin, int16_t& result) {
    const auto whole = static_cast<int>(value);
    const double rest = std::fabs(value - whole);
    if (rest <= margin || rest >= 1.0 - margin) {
        return false;
    }
    result = static_cast<int16_t>(whole);
    return true;
}

}  // namespace

FanEnd fanEndByFormula(int32_t frameCounter, int line) {
    const double radians = fanRadians(frameCounter, line);
    return {static_cast<int16_t>(std::cos(radians) * fanRadius),
            static_cast<int16_t>((std::sin(radians) * fanRadius) / fanAspect)};
}

// The angles are the start angle turned by each line's step, so one sine and cosine of the
// start and the table of steps give every line's sine and cosine by the angle sum. Those
// differ from the library's values of the rounded angle only by the angle's rounding and a
// few units in the last place; a line whose scaled value comes within that margin of an
// integer takes the formula itself, so every end is the formula's.
void fanEnds(int32_t frameCounter, FanEnd (&ends)[fanLineCount]) {
    const double start = static_cast<double>(frameCounter) / fanFramesPerRadian;
    const double startCos = std::cos(start);
    const double startSin = std::sin(start);
    const double largestRadians =
        std::fabs(start) + static_cast<double>(fanLineCount) / fanLinesPerRadian;
    // Rounding of the angle (half a unit in its last place, doubled for safety) plus that
    // of the sums and products, with room to spare; times the radius.
    const double margin =
        fanRadius * (largestRadians * std::ldexp(1.0, -51) + std::ldexp(1.0, -40));
    const Steps& table = steps();
    for (int i = 0; i < fanLineCount; ++i) {
        const auto n = static_cast<std::size_t>(i);
        const double c = startCos * table.cos[n] - startSin * table.sin[n];
        const double s = startSin * table.cos[n] + startCos * table.sin[n];
        FanEnd end;
        if (!truncateSurely(c * fanRadius, margin, end.dx) ||
            !truncateSurely((s * fanRadius) / fanAspect, margin, end.dy)) {
            end = fanEndByFormula(frameCounter, i);
        }
        ends[i] = end;
    }
}

}  // namespace scene
