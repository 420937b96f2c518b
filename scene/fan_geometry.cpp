#include "scene/fan_geometry.h"

#include <array>
#include <cmath>

namespace scene {

namespace {

double fanRadians(int32_t frameCounter, int line) {
    return static_cast<double>(frameCounter) / fanFramesPerRadian +
           static_cast<double>(line) / fanLinesPerRadian;
}

// Each line's step from the start angle as the four products the ends need: the sine and
// cosine of the step times the horizontal radius, and times the vertical one (30 / 1.15).
struct Steps {
    std::array<double, fanLineCount> cosX{};
    std::array<double, fanLineCount> sinX{};
    std::array<double, fanLineCount> cosY{};
    std::array<double, fanLineCount> sinY{};
    Steps() {
        for (int i = 0; i < fanLineCount; ++i) {
            const auto n = static_cast<std::size_t>(i);
            const double step = static_cast<double>(i) / fanLinesPerRadian;
            cosX[n] = std::cos(step) * fanRadius;
            sinX[n] = std::sin(step) * fanRadius;
            cosY[n] = std::cos(step) * (fanRadius / fanAspect);
            sinY[n] = std::sin(step) * (fanRadius / fanAspect);
        }
    }
};

const Steps& steps() {
    static const Steps made;
    return made;
}

// Two lines at a time, one in each lane.
using Lanes = double __attribute__((vector_size(16)));
using Truncated = int32_t __attribute__((vector_size(8)));
using Mask = int64_t __attribute__((vector_size(16)));

// Truncation toward zero of values known only within margin, and which of them lie that
// close to an integer, where the exact value could fall on either side of it. The values
// stay within the fan's radius, so the conversions are exact and so is the rest, the
// distance past the integer toward zero.
Mask truncateSurely(Lanes values, double margin, Truncated& whole) {
    whole = __builtin_convertvector(values, Truncated);
    const Lanes rest = values - __builtin_convertvector(whole, Lanes);
    const Lanes distance = rest < 0.0 ? -rest : rest;
    return (distance <= margin) | (distance >= 1.0 - margin);
}

}  // namespace

FanEnd fanEndByFormula(int32_t frameCounter, int line) {
    const double radians = fanRadians(frameCounter, line);
    return {static_cast<int16_t>(std::cos(radians) * fanRadius),
            static_cast<int16_t>((std::sin(radians) * fanRadius) / fanAspect)};
}

// The angles are the start angle turned by each line's step, so one sine and cosine of the
// start and the table of steps give every line's ends by the angle sum. Those differ from
// the formula's values of the rounded angle only by the angle's rounding and a few units in
// the last place (of the library's functions, the table's products and the sums); a line
// whose value comes within that margin of an integer takes the formula itself, so every end
// is the formula's.
void fanEnds(int32_t frameCounter, FanEnd (&ends)[fanLineCount]) {
    const double start = static_cast<double>(frameCounter) / fanFramesPerRadian;
    const double startCos = std::cos(start);
    const double startSin = std::sin(start);
    const double largestRadians =
        std::fabs(start) + static_cast<double>(fanLineCount) / fanLinesPerRadian;
    // Rounding of the angle (half a unit in its last place, doubled for safety) plus that
    // of the functions, products and sums, with room to spare; times the radius.
    const double margin =
        fanRadius * (largestRadians * std::ldexp(1.0, -51) + std::ldexp(1.0, -40));
    const Steps& table = steps();
    const auto end = [&](int i, int16_t dx, int16_t dy, bool sure) {
        ends[i] = sure ? FanEnd{dx, dy} : fanEndByFormula(frameCounter, i);
    };
    int i = 0;
    for (; i + 1 < fanLineCount; i += 2) {
        const auto n = static_cast<std::size_t>(i);
        const Lanes cosX = {table.cosX[n], table.cosX[n + 1]};
        const Lanes sinX = {table.sinX[n], table.sinX[n + 1]};
        const Lanes cosY = {table.cosY[n], table.cosY[n + 1]};
        const Lanes sinY = {table.sinY[n], table.sinY[n + 1]};
        Truncated dx;
        Truncated dy;
        const Mask unsure = truncateSurely(startCos * cosX - startSin * sinX, margin, dx) |
                            truncateSurely(startSin * cosY + startCos * sinY, margin, dy);
        for (int lane = 0; lane < 2; ++lane) {
            end(i + lane, static_cast<int16_t>(dx[lane]), static_cast<int16_t>(dy[lane]),
                unsure[lane] == 0);
        }
    }
    for (; i < fanLineCount; ++i) {
        const auto n = static_cast<std::size_t>(i);
        const Lanes x = {startCos * table.cosX[n] - startSin * table.sinX[n],
                         startSin * table.cosY[n] + startCos * table.sinY[n]};
        Truncated xy;
        const Mask unsure = truncateSurely(x, margin, xy);
        end(i, static_cast<int16_t>(xy[0]), static_cast<int16_t>(xy[1]),
            (unsure[0] | unsure[1]) == 0);
    }
}

}  // namespace scene
