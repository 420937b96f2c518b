// The driver file that InitGraph loads from the graphics folder: a short header of ours
// naming the layer and what it drives.
#pragma once

#include <string_view>

namespace graph {

// The first bytes of a driver file.
inline constexpr std::string_view driverSignature = "TAEDQUEN GRAPH DRIVER";

inline bool isDriverFile(std::string_view contents) {
    return contents.substr(0, driverSignature.size()) == driverSignature;
}

}  // namespace graph
