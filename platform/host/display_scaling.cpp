#include "platform/host/display_scaling.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>

namespace host {

namespace {

DisplayRect centred(int width, int height, int outputWidth, int outputHeight) {
    return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

DisplayRect largestFourByThree(int outputWidth, int outputHeight) {
    int width = outputWidth;
    int height = width * 3 / 4;
    if (height > outputHeight) {
        height = outputHeight;
        width = height * 4 / 3;
    }
    return centred(width, height, outputWidth, outputHeight);
}

std::optional<int> parseSide(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > 16384) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

DisplayRect displayRect(int imageWidth, int outputWidth, int outputHeight, Scaling scaling) {
    if (imageWidth <= 0 || outputWidth <= 0 || outputHeight <= 0) {
        return {};
    }
    if (scaling == Scaling::integer) {
        // A 4:3 picture imageWidth wide is imageWidth * 3 / 4 tall; keep the product exact.
        const int factor = std::min(outputWidth / imageWidth, outputHeight * 4 / (imageWidth * 3));
        if (factor >= 1) {
            return centred(factor * imageWidth, factor * imageWidth * 3 / 4, outputWidth,
                           outputHeight);
        }
    }
    return largestFourByThree(outputWidth, outputHeight);
}

std::optional<Scaling> parseScaling(std::string_view text) {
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
    // Byte offset of the source pixel under each output column's centre. Narrowing takes
    // the pixel at each output column's left edge instead, so that of every run of source
    // columns the last one drops: for the text screen's 9-dot cells at 8 columns each,
    // the gap between glyphs, never a stroke.
    std::vector<std::size_t> column(static_cast<std::size_t>(width));
    const bool narrower = width < image.width;
    for (int x = 0; x < width; ++x) {
        const int64_t source = narrower ? int64_t{x} * image.width / width
                                        : (2 * int64_t{x} + 1) * image.width / (2 * int64_t{width});
        column[static_cast<std::size_t>(x)] = 3 * static_cast<std::size_t>(source);
    }
    const auto sourceRowBytes = static_cast<std::size_t>(image.width) * 3;
    std::size_t previousY = SIZE_MAX;
    for (int y = 0; y < height; ++y) {
        const auto sourceY =
            static_cast<std::size_t>((2 * int64_t{y} + 1) * image.height / (2 * int64_t{height}));
        uint8_t* target = out.data() + static_cast<std::size_t>(y) * rowBytes;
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

}  // namespace host
