// How the VGA's picture is scaled for a person: every mode (320x200, 640x480, the text
// screen) is shown at 4:3, so a 320x200 pixel is 1.2 times taller than wide, with sharp
// pixels (nearest neighbour, never blended).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/pc/vga.h"

namespace host {

enum class Scaling : uint8_t {
    // Whole multiples where they fill the window well, else the largest 4:3 area: integer
    // unless it leaves more than a third of the window's width empty (a 320x240 scene in a
    // 641x479 window, the 720-dot text screen at 720x540 in a 1280x960 one).
    automatic,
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

// "auto", "integer" or "aspect".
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

// Rows [top, bottom) and columns [left, right) of a picture.
struct PictureBand {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    friend bool operator==(const PictureBand&, const PictureBand&) = default;
};

// Where picture differs from shown, a picture of the same size, into bands (top to bottom):
// each run of changed rows is one band, over the columns that changed in any of them.
void changedBands(const pc::DisplayImage& shown, const pc::DisplayImage& picture,
                  std::vector<PictureBand>& bands);

// The same pixels as scaleNearest, each as 32 bits 0x00RRGGBB (SDL's XRGB8888), into rows
// pitchBytes apart from target: how a window's own framebuffer takes the picture. Only
// the output pixels whose source pixels lie in bands (top to bottom, apart) are written;
// filled gets the output rectangle of each band that shows. A picture with no pixels
// gives black, all of it.
void scaleNearestXrgb(const pc::DisplayImage& image, int width, int height, uint8_t* target,
                      std::size_t pitchBytes, std::span<const PictureBand> bands,
                      std::vector<DisplayRect>& filled);

}  // namespace host
