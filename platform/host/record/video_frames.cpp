/*
 * Turns a palette-indexed picture into one raw encoder frame, in planar YUV or four-byte BGR. A
 * call to make sizes the buffer, refreshes the maps from output columns and rows to source ones,
 * then runs the writer for the chosen format. Both writers first convert the 256 palette colours
 * into tables, so the per-pixel work is lookups and, for chroma, sums. The maps stay between calls
 * and are rebuilt only when the source size changes, while the palette tables are built anew for
 * each frame.
 */
#include "platform/host/record/video_frames.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

using Rgb = std::array<uint8_t, 3>;

}  // namespace

const char* ffmpegPixelFormat(VideoPixels pixels) {
    return pixels == VideoPixels::yuv420p ? "yuv420p" : "bgr0";
}

// BT.601 in 8-bit fixed point: 219 steps of luma from 16, 224 of chroma around 128.
uint8_t VideoFrameMaker::lumaOf(const Rgb& c) {
    // Adding 128 rounds before the shift. Black gives 0 + 16 = 16; white gives (220 * 255 + 128)
    // >> 8 = 219, plus 16 = 235, so the result never leaves 16 to 235 and the cast loses nothing.
    return static_cast<uint8_t>(((66 * c[0] + 129 * c[1] + 25 * c[2] + 128) >> 8) + 16);
}

// Each row of weights adds up to 0, so a grey gives 0 in both terms. The extremes are plus and
// minus 112 * 255 = 28560, which chromaBias below has to exceed.
VideoFrameMaker::ChromaTerms VideoFrameMaker::chromaTermsOf(const Rgb& c) {
    return {.blue = -38 * c[0] - 74 * c[1] + 112 * c[2], .red = 112 * c[0] - 94 * c[1] - 18 * c[2]};
}

// Takes the sum of exactly four terms: the shift by 10 divides by 4 and by 256 at once. Four pure
// blue pixels give (114240 + 512) >> 10 = 112, stored as 240; the opposite extreme gives -112,
// stored as 16.
uint8_t VideoFrameMaker::chromaOfSum(int32_t sumOfFour) {
    // The mean of four terms, rounded, scaled by 1/256; the shift floors negative sums too.
    return static_cast<uint8_t>(((sumOfFour + 512) >> 10) + 128);
}

VideoFrameMaker::VideoFrameMaker(VideoPixels pixels, int width, int height)
    : pixels_(pixels), width_(width), height_(height) {}

std::size_t VideoFrameMaker::frameBytes() const {
    const auto pixels = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    // For 640x480 this is 307200 luma bytes plus two planes of 76800, 460800 in all, against
    // 1228800 for bgr0.
    return pixels_ == VideoPixels::yuv420p ? pixels + 2 * ((pixels + 3) / 4) : 4 * pixels;
}

// Fills the maps that both writers read, so it has to run before them. The output size must be at
// least 1 by 1, because the padding copies the last real entry.
void VideoFrameMaker::mapSource(int sourceWidth, int sourceHeight) {
    // The sizes start at -1 and make passes only positive ones, so the first call always builds
    // the maps.
    if (sourceWidth == sourceWidth_ && sourceHeight == sourceHeight_) {
        return;
    }
    sourceWidth_ = sourceWidth;
    sourceHeight_ = sourceHeight;
    // Padded to even sizes so each chroma sample has four pixels to read.
    column_.assign(static_cast<std::size_t>(width_ + 1), 0);
    row_.assign(static_cast<std::size_t>(height_ + 1), 0);
    // As scaleNearest: narrowing (the 720-dot text screen) drops each cell's 9th dot.
    const bool narrower = width_ < sourceWidth;
    // From 720 to 640 columns, x = 7 reads column 7 and x = 8 reads column 9, so column 8 is
    // skipped. From 320 to 640 the other formula gives 0, 0, 1, 1.
    for (int x = 0; x < width_; ++x) {
        column_[static_cast<std::size_t>(x)] = static_cast<uint32_t>(
            narrower ? int64_t{x} * sourceWidth / width_
                     : (2 * int64_t{x} + 1) * sourceWidth / (2 * int64_t{width_}));
    }
    // Rows use the centre formula whether they grow or shrink. From 200 to 480 rows the map begins
    // 0, 0, 1, 1, 1, 2, 2, 3, 3, 3, 4, 4: twelve output rows for five source rows.
    for (int y = 0; y < height_; ++y) {
        row_[static_cast<std::size_t>(y)] =
            static_cast<uint32_t>((2 * int64_t{y} + 1) * sourceHeight / (2 * int64_t{height_}));
    }
    column_[static_cast<std::size_t>(width_)] = column_[static_cast<std::size_t>(width_ - 1)];
    row_[static_cast<std::size_t>(height_)] = row_[static_cast<std::size_t>(height_ - 1)];
}

void VideoFrameMaker::make(const pc::IndexedImage& image, std::vector<uint8_t>& frame) {
    frame.resize(frameBytes());
    // The signs are tested first, so a negative size never reaches the cast to an unsigned type.
    // Indices beyond width * height are allowed and ignored.
    const bool empty = image.width <= 0 || image.height <= 0 ||
                       image.indices.size() < static_cast<std::size_t>(image.width) *
                                                  static_cast<std::size_t>(image.height);
    if (empty) {
        pc::IndexedImage black;
        black.width = 1;
        black.height = 1;
        black.indices.assign(1, 0);
        make(black, frame);
        return;
    }
    mapSource(image.width, image.height);
    if (pixels_ == VideoPixels::yuv420p) {
        makeYuv(image, frame.data());
    } else {
        makeBgr0(image, frame.data());
    }
}

namespace {

// Both chroma terms of a colour in one word, each lifted by chromaBias so that sums of up
// to four stay positive and apart: one addition sums both.
constexpr int32_t chromaBias = 32768;
// Blue sits in the low 32 bits and red in the high 32. Four biased terms add up to at most 4 *
// (28560 + 32768) = 245312, so blue never carries into red.
constexpr int bluePlace = 0;
constexpr int redPlace = 32;

uint64_t packedChroma(const VideoFrameMaker::ChromaTerms& terms) {
    return static_cast<uint64_t>(terms.blue + chromaBias) << bluePlace |
           static_cast<uint64_t>(terms.red + chromaBias) << redPlace;
}

// Expects four packed terms, since it takes four biases off each half. Four greys hold 131072 in
// each half, which leaves 0 and stores 128.
void storeChroma(uint64_t sumOfFour, uint8_t& u, uint8_t& v) {
    const auto blue = static_cast<int32_t>(sumOfFour >> bluePlace & 0xFFFFFFFFu) - 4 * chromaBias;
    const auto red = static_cast<int32_t>(sumOfFour >> redPlace) - 4 * chromaBias;
    u = VideoFrameMaker::chromaOfSum(blue);
    v = VideoFrameMaker::chromaOfSum(red);
}

}  // namespace

void VideoFrameMaker::makeYuv(const pc::IndexedImage& image, uint8_t* out) {
    std::array<uint8_t, 256> luma{};
    std::array<uint64_t, 256> chroma{};
    for (std::size_t i = 0; i < 256; ++i) {
        luma[i] = lumaOf(image.palette[i]);
        chroma[i] = packedChroma(chromaTermsOf(image.palette[i]));
    }
    const auto width = static_cast<std::size_t>(width_);
    const auto sourceWidth = static_cast<std::size_t>(image.width);
    const uint8_t* source = image.indices.data();
    // The two common cases without the column map: the picture as wide as the frame, and
    // 320 pixels doubled across (each source pixel two luma bytes and both halves of one
    // chroma sample).
    const bool same = sourceWidth == width;
    const bool doubled = 2 * sourceWidth == width;

    uint8_t* y = out;
    for (int row = 0; row < height_; ++row, y += width) {
        const auto r = static_cast<std::size_t>(row);
        // The output row above is already finished, so an equal source row can be copied from it.
        // Row 0 has nothing above it in the buffer.
        if (row > 0 && row_[r] == row_[r - 1]) {
            std::memcpy(y, y - width, width);  // a source row shown again
            continue;
        }
        const uint8_t* line = source + row_[r] * sourceWidth;
        if (same) {
            for (std::size_t x = 0; x < width; ++x) {
                y[x] = luma[line[x]];
            }
        } else if (doubled) {
            for (std::size_t x = 0; x < sourceWidth; ++x) {
                y[2 * x] = y[2 * x + 1] = luma[line[x]];
            }
        } else {
            for (std::size_t x = 0; x < width; ++x) {
                y[x] = luma[line[column_[x]]];
            }
        }
    }

    // The planes follow each other without gaps: luma, then U, then V, with odd sizes rounded up.
    const std::size_t chromaWidth = (width + 1) / 2;
    const std::size_t chromaHeight = (static_cast<std::size_t>(height_) + 1) / 2;
    uint8_t* u = out + width * static_cast<std::size_t>(height_);
    uint8_t* v = u + chromaWidth * chromaHeight;
    for (std::size_t block = 0; block < chromaHeight; ++block, u += chromaWidth, v += chromaWidth) {
        const uint32_t top = row_[2 * block], bottom = row_[2 * block + 1];
        // Both source rows must match those of the block above. With 200 rows scaled to 480 the
        // pairs run (0,0), (1,1), (1,2), so sharing one row is not enough.
        if (block > 0 && top == row_[2 * block - 2] && bottom == row_[2 * block - 1]) {
            std::memcpy(u, u - chromaWidth, chromaWidth);
            std::memcpy(v, v - chromaWidth, chromaWidth);
            continue;
        }
        const uint8_t* upper = source + top * sourceWidth;
        const uint8_t* lower = source + bottom * sourceWidth;
        // An odd width would read one index past the row in its last block, so it takes the
        // general branch, where the padded column map repeats the last column.
        if (same && width % 2 == 0) {
            for (std::size_t x = 0; x < chromaWidth; ++x) {
                storeChroma(chroma[upper[2 * x]] + chroma[upper[2 * x + 1]] + chroma[lower[2 * x]] +
                                chroma[lower[2 * x + 1]],
                            u[x], v[x]);
            }
        } else if (doubled) {
            for (std::size_t x = 0; x < chromaWidth; ++x) {
                // Left and right are the same source pixel here, so each term counts twice and the
                // sum still carries four biases.
                storeChroma(2 * (chroma[upper[x]] + chroma[lower[x]]), u[x], v[x]);
            }
        } else {
            for (std::size_t x = 0; x < chromaWidth; ++x) {
                const uint32_t left = column_[2 * x], right = column_[2 * x + 1];
                storeChroma(chroma[upper[left]] + chroma[upper[right]] + chroma[lower[left]] +
                                chroma[lower[right]],
                            u[x], v[x]);
            }
        }
    }
}

void VideoFrameMaker::makeBgr0(const pc::IndexedImage& image, uint8_t* out) {
    std::array<uint32_t, 256> bgr0{};
    for (std::size_t i = 0; i < 256; ++i) {
        const Rgb& c = image.palette[i];
        // The bytes are laid out in memory order and moved with memcpy, so the output order does
        // not depend on the host's endianness.
        const uint8_t bytes[4] = {c[2], c[1], c[0], 0};
        std::memcpy(&bgr0[i], bytes, 4);
    }
    const auto width = static_cast<std::size_t>(width_);
    const auto sourceWidth = static_cast<std::size_t>(image.width);
    const std::size_t rowBytes = 4 * width;
    for (int row = 0; row < height_; ++row, out += rowBytes) {
        const auto r = static_cast<std::size_t>(row);
        if (row > 0 && row_[r] == row_[r - 1]) {
            std::memcpy(out, out - rowBytes, rowBytes);
            continue;
        }
        const uint8_t* line = image.indices.data() + row_[r] * sourceWidth;
        for (std::size_t x = 0; x < width; ++x) {
            std::memcpy(out + 4 * x, &bgr0[line[column_[x]]], 4);
        }
    }
}

}  // namespace host
