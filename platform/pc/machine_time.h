// Machine time: nanoseconds since the machine was switched on.
#pragma once

#include <compare>
#include <cstdint>

namespace pc {

using TimeNs = int64_t;

inline constexpr TimeNs nsPerUs = 1'000;
inline constexpr TimeNs nsPerMs = 1'000'000;
inline constexpr TimeNs nsPerSecond = 1'000'000'000;
inline constexpr TimeNs never = INT64_MAX;

// Where in a run a service point lies, and so where an input entered: its machine time
// and, among the service points at that same time, which one (0 the first). Two runs of
// the same inputs have the same service points, so a stamp names the same point in both.
struct InputStamp {
    TimeNs timeNs = 0;
    uint32_t ordinal = 0;

    auto operator<=>(const InputStamp&) const = default;
};

}  // namespace pc
