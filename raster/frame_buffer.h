// The frame composed off screen: 320 x 200 palette indices, row-major, the layout of
// video memory in mode 13h, so presenting it is one straight copy.
#pragma once

#include <cstdint>

namespace raster {

inline constexpr int frameWidth = 320;
inline constexpr int frameHeight = 200;
inline constexpr uint16_t frameBytes = frameWidth * frameHeight;

struct FrameBuffer {
    uint8_t pixels[frameBytes];
};

}  // namespace raster
