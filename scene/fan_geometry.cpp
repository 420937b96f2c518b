#include "scene/fan_geometry.h"

#include <array>
#include <climits>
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
    std::array<double, fanLineCount> radians{};  // the step itself, as the formula has it
    std::array<double, fanLineCount> cosX{};
    std::array<double, fanLineCount> sinX{};
    std::array<double, fanLineCount> cosY{};
    std::array<double, fanLineCount> sinY{};
    Steps() {
        for (int i = 0; i < fanLineCount; ++i) {
            const auto n = static_cast<std::size_t>(i);
            const double step = static_cast<double>(i) / fanLinesPerRadian;
            radians[n] = step;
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

// The frame before's lines, by the angle each was drawn at. A frame turns the fan by 1/15
// radian, ten lines' steps, so line i of a frame lies where line i + 10 of the frame before
// did; where the two angles come out as the same double, so do the ends, and they are taken
// over instead of worked out again.
constexpr int linesTurnedPerFrame = 10;
static_assert(fanLinesPerRadian == linesTurnedPerFrame * fanFramesPerRadian);

struct LastFrame {
    bool valid = false;
    int32_t frameCounter = 0;
    std::array<double, fanLineCount> radians{};
    std::array<FanEnd, fanLineCount> ends{};
};

LastFrame& lastFrame() {
    static LastFrame last;
    return last;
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
// is the formula's. Lines whose angle the frame before drew are taken from it.
void fanEnds(int32_t frameCounter, FanEnd (&ends)[fanLineCount]) {
    const double start = static_cast<double>(frameCounter) / fanFramesPerRadian;
    const Steps& table = steps();
    LastFrame& last = lastFrame();
    const bool follows =
        last.valid && frameCounter != INT32_MIN && frameCounter - 1 == last.frameCounter;
    // The lines to work out, gathered while the others are taken over. Each line reads the
    // frame before's entry ten further on before its own entry is overwritten.
    std::array<int16_t, fanLineCount> fresh;
    int freshCount = 0;
    for (int i = 0; i < fanLineCount; ++i) {
        const auto n = static_cast<std::size_t>(i);
        const double radians = start + table.radians[n];
        const auto before = n + linesTurnedPerFrame;
        if (follows && before < last.radians.size() && last.radians[before] == radians) {
            ends[i] = last.ends[before];
            last.ends[n] = ends[i];
        } else {
            fresh[static_cast<std::size_t>(freshCount++)] = static_cast<int16_t>(i);
        }
        last.radians[n] = radians;
    }
    last.valid = true;
    last.frameCounter = frameCounter;
    if (freshCount == 0) {
        return;
    }
    const double startCos = std::cos(start);
    const double startSin = std::sin(start);
    const double largestRadians =
        std::fabs(start) + static_cast<double>(fanLineCount) / fanLinesPerRadian;
    // Rounding of the angle (half a unit in its last place, doubled for safety) plus that
    // of the functions, products and sums, with room to spare; times the radius.
    const double margin =
        fanRadius * (largestRadians * std::ldexp(1.0, -51) + std::ldexp(1.0, -40));
    const auto end = [&](int i, int16_t dx, int16_t dy, bool sure) {
        ends[i] = sure ? FanEnd{dx, dy} : fanEndByFormula(frameCounter, i);
        last.ends[static_cast<std::size_t>(i)] = ends[i];
    };
    int k = 0;
    for (; k + 1 < freshCount; k += 2) {
        const int i = fresh[static_cast<std::size_t>(k)];
        const int j = fresh[static_cast<std::size_t>(k + 1)];
        const auto n = static_cast<std::size_t>(i);
        const auto m = static_cast<std::size_t>(j);
        const Lanes cosX = {table.cosX[n], table.cosX[m]};
        const Lanes sinX = {table.sinX[n], table.sinX[m]};
        const Lanes cosY = {table.cosY[n], table.cosY[m]};
        const Lanes sinY = {table.sinY[n], table.sinY[m]};
        Truncated dx;
        Truncated dy;
        const Mask unsure = truncateSurely(startCos * cosX - startSin * sinX, margin, dx) |
                            truncateSurely(startSin * cosY + startCos * sinY, margin, dy);
        end(i, static_cast<int16_t>(dx[0]), static_cast<int16_t>(dy[0]), unsure[0] == 0);
        end(j, static_cast<int16_t>(dx[1]), static_cast<int16_t>(dy[1]), unsure[1] == 0);
    }
    if (k < freshCount) {
        const int i = fresh[static_cast<std::size_t>(k)];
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
