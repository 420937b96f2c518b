// How the VGA's picture is scaled for a person: every mode (320x200, 640x480, the text
// screen) is shown at 4:3, so a 320x200 pixel is 1.2 times taller than wide, with sharp
// pixels (nearest neighbour, never blended).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/pc/vga.h"

namespace host {

enum class Scaling : uint8_t {
    // The largest whole multiple of the picture's width that fits (every column the same
    // width), then 4:3; plain aspect scaling when not even one multiple fits.
    integer,
    // The largest 4:3 rectangle that fits.
    aspect,
};

struct DisplayRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const DisplayRect&, const DisplayRect&) = default;
};

// Where a picture imageWidth pixels wide goes in an output area, centred.
DisplayRect displayRect(int imageWidth, int outputWidth, int outputHeight, Scaling scaling);

// "integer" or "aspect".
std::optional<Scaling> parseScaling(std::string_view text);

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};
// "WxH" with each side 1..16384.
std::optional<PixelSize> parsePixelSize(std::string_view text);

// The picture stretched to width x height RGB pixels by nearest neighbour (each output
// pixel takes the source pixel under its centre; when narrowing, under its left edge, so
// 720 text dots become 640 by dropping each cell's 9th), into out.
void scaleNearest(const pc::DisplayImage& image, int width, int height, std::vector<uint8_t>& out);

}  // namespace host
