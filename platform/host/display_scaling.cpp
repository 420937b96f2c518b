/*
 * Works out the centred 4:3 rectangle for a picture and makes the pixels that fill an area of a
 * given size. The rectangle depends on the picture's width alone, never its height. Both scalers
 * map output columns and rows back through the same two helpers, so they pick the same source
 * pixels. changedBands compares two pictures and lists the differing parts from top to bottom, the
 * order scaleNearestXrgb needs to write just those in one pass. No state is kept between calls;
 * results go into the caller's vectors, whose old contents are dropped.
 */
#include "platform/host/display_scaling.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace host {

namespace {

// An odd pixel left over goes to the right or the bottom: 640 in 641 starts at x = 0.
DisplayRect centred(int width, int height, int outputWidth, int outputHeight) {
    return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

DisplayRect largestFourByThree(int outputWidth, int outputHeight) {
    int width = outputWidth;
    int height = width * 3 / 4;
    // Starts from the full width and falls back to the full height: 1920x1080 first gives a height
    // of 1440, too tall, so it becomes 1440x1080 at x = 240.
    if (height > outputHeight) {
        height = outputHeight;
        width = height * 4 / 3;
    }
    return centred(width, height, outputWidth, outputHeight);
}

// The source column under output column x: under its centre, or when narrowing under its
// left edge, so that of every run of source columns the last one drops (for the text
// screen's 9-dot cells at 8 columns each, the gap between glyphs, never a stroke).
std::size_t sourceColumn(int x, int width, int imageWidth) {
    // 720 columns to 640: x = 7 takes column 7 and x = 8 takes column 9, so column 8 drops. 320 to
    // 640: x = 0 and 1 both take column 0. The 64-bit products cannot overflow, and the result
    // stays below imageWidth.
    const int64_t source = width < imageWidth
                               ? int64_t{x} * imageWidth / width
                               : (2 * int64_t{x} + 1) * imageWidth / (2 * int64_t{width});
    return static_cast<std::size_t>(source);
}

// The source row under the centre of output row y.
std::size_t sourceRow(int y, int height, int imageHeight) {
    // 200 rows to 480: output rows 0 and 1 show source row 0, rows 2 to 4 show row 1. The result
    // never decreases as y grows, which both scalers rely on.
    return static_cast<std::size_t>((2 * int64_t{y} + 1) * imageHeight / (2 * int64_t{height}));
}

std::optional<int> parseSide(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must be the whole text, so "640 " and an empty side are refused; a number too big
    // for int comes back as an error.
    if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > 16384) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

DisplayRect displayRect(int imageWidth, int outputWidth, int outputHeight, Scaling scaling) {
    // Also keeps the divisions by imageWidth below from dividing by zero.
    if (imageWidth <= 0 || outputWidth <= 0 || outputHeight <= 0) {
        return {};
    }
    if (scaling != Scaling::aspect) {
        // A 4:3 picture imageWidth wide is imageWidth * 3 / 4 tall; keep the product exact.
        const int factor = std::min(outputWidth / imageWidth, outputHeight * 4 / (imageWidth * 3));
        const int width = factor * imageWidth;
        // Compared in whole numbers, and exactly a third empty still passes: 320 wide in 1920x1080
        // gives factor 4, width 1280, and 3 * 640 <= 1920, so the picture is 1280x960 at (320,
        // 60).
        const bool fillsEnough = 3 * (outputWidth - width) <= outputWidth;
        // The factor is 0 when the picture is wider than the output or its 4:3 height is taller;
        // then even integer scaling falls through to the largest 4:3 area.
        if (factor >= 1 && (scaling == Scaling::integer || fillsEnough)) {
            return centred(width, width * 3 / 4, outputWidth, outputHeight);
        }
    }
    return largestFourByThree(outputWidth, outputHeight);
}

std::optional<Scaling> parseScaling(std::string_view text) {
    if (text == "auto") {
        return Scaling::automatic;
    }
    if (text == "integer") {
        return Scaling::integer;
    }
    if (text == "aspect") {
        return Scaling::aspect;
    }
    return std::nullopt;
}

std::optional<PixelSize> parsePixelSize(std::string_view text) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) {
        return std::nullopt;
    }
    // The split is at the first x, so in "640x480x2" the second side is "480x2", which parseSide
    // refuses.
    const auto width = parseSide(text.substr(0, x));
    const auto height = parseSide(text.substr(x + 1));
    if (!width || !height) {
        return std::nullopt;
    }
    return PixelSize{*width, *height};
}

void scaleNearest(const pc::DisplayImage& image, int width, int height, std::vector<uint8_t>& out) {
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    out.resize(rowBytes * static_cast<std::size_t>(height));
    if (image.width <= 0 || image.height <= 0) {
        std::fill(out.begin(), out.end(), uint8_t{0});
        return;
    }
    // Byte offsets of the source pixels, worked out once since they are the same for every row.
    std::vector<std::size_t> column(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        column[static_cast<std::size_t>(x)] = 3 * sourceColumn(x, width, image.width);
    }
    const auto sourceRowBytes = static_cast<std::size_t>(image.width) * 3;
    // No source row has this number, so the first output row is never taken for a repeat.
    std::size_t previousY = SIZE_MAX;
    for (int y = 0; y < height; ++y) {
        const std::size_t sourceY = sourceRow(y, height, image.height);
        uint8_t* target = out.data() + static_cast<std::size_t>(y) * rowBytes;
        // Source rows never go backwards, so equal ones are neighbours and the row to copy lies
        // directly above.
        if (sourceY == previousY) {
            // A row shown again: copy the one just made.
            std::copy_n(target - rowBytes, rowBytes, target);
            continue;
        }
        previousY = sourceY;
        const uint8_t* source = image.rgb.data() + sourceY * sourceRowBytes;
        for (const std::size_t offset : column) {
            *target++ = source[offset];
            *target++ = source[offset + 1];
            *target++ = source[offset + 2];
        }
    }
}

void changedBands(const pc::DisplayImage& shown, const pc::DisplayImage& picture,
                  std::vector<PictureBand>& bands) {
    bands.clear();
    // One row size serves both pictures, so shown must have picture's width and at least its
    // height.
    const auto rowBytes = static_cast<std::size_t>(picture.width) * 3;
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* was = shown.rgb.data() + static_cast<std::size_t>(y) * rowBytes;
        const uint8_t* is = picture.rgb.data() + static_cast<std::size_t>(y) * rowBytes;
        if (std::memcmp(was, is, rowBytes) == 0) {
            continue;
        }
        int left = 0;
        // Needs no bound: the rows are known to differ, so a differing pixel stops this search and
        // the one from the right.
        while (std::memcmp(was + 3 * left, is + 3 * left, 3) == 0) {
            ++left;
        }
        int right = picture.width;
        while (std::memcmp(was + 3 * (right - 1), is + 3 * (right - 1), 3) == 0) {
            --right;
        }
        // The last band ends at y only if the row above changed too. Row 10 changed in columns [5,
        // 8) and row 11 in [20, 31) make one band, rows [10, 12), columns [5, 31). Two bands thus
        // have an unchanged row between them.
        if (!bands.empty() && bands.back().bottom == y) {
            PictureBand& band = bands.back();
            band.bottom = y + 1;
            band.left = std::min(band.left, left);
            band.right = std::max(band.right, right);
        } else {
            bands.push_back({y, y + 1, left, right});
        }
    }
}

void scaleNearestXrgb(const pc::DisplayImage& image, int width, int height, uint8_t* target,
                      std::size_t pitchBytes, std::span<const PictureBand> bands,
                      std::vector<DisplayRect>& filled) {
    filled.clear();
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    if (image.width <= 0 || image.height <= 0) {
        for (int y = 0; y < height; ++y) {
            // Row by row, so that bytes between the end of a row and the next pitch stay
            // untouched.
            std::fill_n(target + static_cast<std::size_t>(y) * pitchBytes, rowBytes, uint8_t{0});
        }
        filled.push_back({0, 0, width, height});
        return;
    }
    // Source columns are non-decreasing across: each band's output columns are one run.
    std::vector<int> column(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        column[static_cast<std::size_t>(x)] = static_cast<int>(sourceColumn(x, width, image.width));
    }
    // Each source row is made into 32-bit pixels once, then spread across.
    std::vector<uint32_t> sourcePixels(static_cast<std::size_t>(image.width));
    const auto sourceRowBytes = static_cast<std::size_t>(image.width) * 3;
    // Moves only forward: bands and source rows both run from top to bottom.
    auto band = bands.begin();
    bool inBand = false;
    int x0 = 0;
    int x1 = 0;
    std::size_t previousY = SIZE_MAX;
    const uint8_t* previousRow = nullptr;
    for (int y = 0; y < height; ++y) {
        const std::size_t sourceY = sourceRow(y, height, image.height);
        // Past a band (or past one that no output row shows, in a picture made lower).
        while (band != bands.end() && sourceY >= static_cast<std::size_t>(band->bottom)) {
            ++band;
            // The next band has its own columns and rectangle. With 400 rows made 200, only odd
            // source rows show, so a band of row 2 alone is passed here without one.
            inBand = false;
        }
        if (band == bands.end()) {
            break;
        }
        // Between bands nothing is written, so the target keeps what it held there.
        if (sourceY < static_cast<std::size_t>(band->top)) {
            continue;
        }
        if (!inBand) {
            inBand = true;
            // The first output columns at or past each edge. With 320 columns made 640, band [10,
            // 12) gives x0 = 20 and x1 = 24: output columns 20 to 23 show source columns 10 and
            // 11.
            x0 = static_cast<int>(std::lower_bound(column.begin(), column.end(), band->left) -
                                  column.begin());
            x1 = static_cast<int>(std::lower_bound(column.begin(), column.end(), band->right) -
                                  column.begin());
            // The height starts at 0 and grows by one with each output row that shows the band.
            filled.push_back({x0, y, x1 - x0, 0});
        }
        ++filled.back().height;
        uint8_t* row = target + static_cast<std::size_t>(y) * pitchBytes;
        // The same source row lies in the same band, so x0 and x1 are those the previous row was
        // written with.
        if (sourceY == previousY) {
            std::memcpy(row + 4 * x0, previousRow + 4 * x0, 4 * static_cast<std::size_t>(x1 - x0));
        } else {
            previousY = sourceY;
            previousRow = row;
            const uint8_t* source = image.rgb.data() + sourceY * sourceRowBytes;
            // Pixels outside the band may be left from an earlier row; they are not read, since
            // columns x0 to x1 map only into the band.
            for (int x = std::max(band->left, 0); x < std::min(band->right, image.width); ++x) {
                const uint8_t* p = source + 3 * static_cast<std::size_t>(x);
                // Bytes 0x12, 0x34, 0x56 become 0x00123456, the top byte zero.
                sourcePixels[static_cast<std::size_t>(x)] =
                    uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
            }
            // memcpy per pixel: the framebuffer's rows need not be 4-byte aligned.
            uint8_t* out = row + 4 * x0;
            for (int x = x0; x < x1; ++x) {
                std::memcpy(out, &sourcePixels[static_cast<std::size_t>(column[x])], 4);
                out += 4;
            }
        }
    }
}

}  // namespace host
