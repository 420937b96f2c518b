#include "scene/fan_geometry.h"

#include <array>
#include <cmath>
#include <cstring>

namespace scene {

namespace {

double fanRadians(int32_t frameCounter, int line) {
    return static_cast<double>(frameCounter) / fanFramesPerRadian +
           static_cast<double>(line) / fanLinesPerRadian;
}

// Each line's step from the start angle as the four products the ends need: the sine and
// cosine of the step times the horizontal radius, and times the vertical one (30 / 1.15),
// rounded to single precision. The lines beyond the last are padding, never stored.
constexpr int paddedLines = (fanLineCount + 3) / 4 * 4;
struct Steps {
    std::array<float, paddedLines> cosX{};
    std::array<float, paddedLines> sinX{};
    std::array<float, paddedLines> cosY{};
    std::array<float, paddedLines> sinY{};
    Steps() {
        for (int i = 0; i < fanLineCount; ++i) {
            const auto n = static_cast<std::size_t>(i);
            const double step = static_cast<double>(i) / fanLinesPerRadian;
            cosX[n] = static_cast<float>(std::cos(step) * fanRadius);
            sinX[n] = static_cast<float>(std::sin(step) * fanRadius);
            cosY[n] = static_cast<float>(std::cos(step) * (fanRadius / fanAspect));
            sinY[n] = static_cast<float>(std::sin(step) * (fanRadius / fanAspect));
        }
    }
};

const Steps& steps() {
    static const Steps made;
    return made;
}

// Four lines at a time, one in each lane.
using Lanes = float __attribute__((vector_size(16)));
using Truncated = int32_t __attribute__((vector_size(16)));
using Ends = int16_t __attribute__((vector_size(16)));

Lanes load(const std::array<float, paddedLines>& table, std::size_t n) {
    Lanes lanes;
    std::memcpy(&lanes, &table[n], sizeof lanes);
    return lanes;
}

// Truncation toward zero of values known only within margin, and which of them lie that
// close to an integer, where the exact value could fall on either side of it. The values
// stay within the fan's radius, so the conversions are exact and so is the rest, the
// distance past the integer toward zero.
Truncated truncateSurely(Lanes values, float margin, Truncated& whole) {
    whole = __builtin_convertvector(values, Truncated);
    const Lanes rest = values - __builtin_convertvector(whole, Lanes);
    const Lanes distance = rest < 0.0F ? -rest : rest;
    return (distance <= margin) | (distance >= 1.0F - margin);
}

}  // namespace

FanEnd fanEndByFormula(int32_t frameCounter, int line) {
    const double radians = fanRadians(frameCounter, line);
    return {static_cast<int16_t>(std::cos(radians) * fanRadius),
            static_cast<int16_t>((std::sin(radians) * fanRadius) / fanAspect)};
}

// The angles are the start angle turned by each line's step, so one sine and cosine of the
// start and the table of steps give every line's ends by the angle sum, in single precision.
// Those differ from the formula's values of the rounded angle by the angle's rounding, a few
// units in the last place of the library's functions and of the table's products in double
// precision, and the roundings to single precision; a line whose value comes within that
// margin of an integer takes the formula itself, so every end is the formula's.
void fanEnds(int32_t frameCounter, FanEnd (&ends)[fanLineCount]) {
    const double start = static_cast<double>(frameCounter) / fanFramesPerRadian;
    const auto startCos = static_cast<float>(std::cos(start));
    const auto startSin = static_cast<float>(std::sin(start));
    const double largestRadians =
        std::fabs(start) + static_cast<double>(fanLineCount) / fanLinesPerRadian;
    // Rounding of the angle (half a unit in its last place, doubled for safety) plus that of
    // the functions, products and sums in double precision, with room to spare; times the
    // radius. Then single precision's: seven roundings (the start's sine and cosine, the
    // table's two products, the two products and their sum), each at most half a unit in the
    // last place of values up to the radius, bounded by 2^-24 times the radius each, and
    // rounded up to 2^-19 times it.
    const auto margin = static_cast<float>(
        fanRadius * (largestRadians * std::ldexp(1.0, -51) + std::ldexp(1.0, -40)) +
        fanRadius * std::ldexp(1.0, -19));
    const Steps& table = steps();
    // Four lines' ends, and which of them may differ from the formula's.
    const auto four = [&](std::size_t n, Truncated& dx, Truncated& dy) {
        return truncateSurely(startCos * load(table.cosX, n) - startSin * load(table.sinX, n),
                              margin, dx) |
               truncateSurely(startSin * load(table.cosY, n) + startCos * load(table.sinY, n),
                              margin, dy);
    };
    constexpr int wholeFours = fanLineCount / 4 * 4;
    // Such lines are rare: the ends are written without looking, and mended after.
    Truncated unsureSeen = {};
    for (int i = 0; i < paddedLines; i += 4) {
        Truncated dx;
        Truncated dy;
        const Truncated unsure = four(static_cast<std::size_t>(i), dx, dy);
        // dx and dy of each line side by side, as the ends hold them.
        const Ends both =
            __builtin_convertvector(__builtin_shufflevector(dx, dy, 0, 4, 1, 5, 2, 6, 3, 7),
                                    int16_t __attribute__((vector_size(16))));
        if (i < wholeFours) {
            unsureSeen |= unsure;
            std::memcpy(static_cast<void*>(&ends[i]), &both, sizeof both);
        } else {
            for (int line = i; line < fanLineCount; ++line) {
                const int lane = line - i;
                ends[line] = unsure[lane] == 0 ? FanEnd{static_cast<int16_t>(dx[lane]),
                                                        static_cast<int16_t>(dy[lane])}
                                               : fanEndByFormula(frameCounter, line);
            }
        }
    }
    if ((unsureSeen[0] | unsureSeen[1] | unsureSeen[2] | unsureSeen[3]) == 0) {
        return;
    }
    for (int i = 0; i < wholeFours; i += 4) {
        Truncated dx;
        Truncated dy;
        const Truncated unsure = four(static_cast<std::size_t>(i), dx, dy);
        for (int lane = 0; lane < 4; ++lane) {
            if (unsure[lane] != 0) {
                ends[i + lane] = fanEndByFormula(frameCounter, i + lane);
            }
        }
    }
}

}  // namespace scene
