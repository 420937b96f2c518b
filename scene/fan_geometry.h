// The fan's line ends for one frame: line i ends at (40 + dx, 40 + dy) with
// dx = trunc(cos(a) * 30) and dy = trunc((sin(a) * 30) / 1.15), a = frameCounter / 15 +
// i / 150 radians, exactly as those formulas give them with the library's sine and cosine.
#pragma once

#include <cstdint>

namespace scene {

inline constexpr int fanLineCount = 257;
inline constexpr double fanFramesPerRadian = 15.0;
inline constexpr double fanLinesPerRadian = 150.0;
inline constexpr double fanRadius = 30.0;
inline constexpr double fanAspect = 1.15;  // the vertical radius is 30 / 1.15

struct FanEnd {
    int16_t dx = 0;
    int16_t dy = 0;
    bool operator==(const FanEnd&) const = default;
};

// The offsets of all fan lines of the frame with this counter.
void fanEnds(int32_t frameCounter, FanEnd (&ends)[fanLineCount]);

// One line's offsets straight from the formulas.
FanEnd fanEndByFormula(int32_t frameCounter, int line);

}  // namespace scene
