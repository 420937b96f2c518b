// Machine time: nanoseconds since the machine was switched on.
#pragma once

#include <cstdint>

namespace pc {

using TimeNs = int64_t;

inline constexpr TimeNs nsPerUs = 1'000;
inline constexpr TimeNs nsPerMs = 1'000'000;
inline constexpr TimeNs nsPerSecond = 1'000'000'000;
inline constexpr TimeNs never = INT64_MAX;

}  // namespace pc
