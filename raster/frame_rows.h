// A set of the frame's rows, one bit a row: the rows that a frame's drawing may have
// written, so that the next frame clears, and the copy to video memory moves, only those.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "raster/frame_buffer.h"

namespace raster {

struct FrameRows {
    static constexpr int wordCount = (frameHeight + 63) / 64;
    uint64_t bits[wordCount] = {};
};

// Rows top..bottom, cut to the frame; none when top > bottom.
inline void addRows(FrameRows& rows, int top, int bottom) {
    if (top < 0) {
        top = 0;
    }
    if (bottom > frameHeight - 1) {
        bottom = frameHeight - 1;
    }
    for (int word = 0; word < FrameRows::wordCount; ++word) {
        const int first = word * 64;
        const int from = top > first ? top - first : 0;
        const int to = bottom - first < 63 ? bottom - first : 63;
        if (from <= to) {
            rows.bits[word] |= (~uint64_t{0} >> (63 - (to - from))) << from;
        }
    }
}

inline FrameRows allRows() {
    FrameRows rows;
    addRows(rows, 0, frameHeight - 1);
    return rows;
}

inline FrameRows unite(const FrameRows& a, const FrameRows& b) {
    FrameRows rows;
    for (int word = 0; word < FrameRows::wordCount; ++word) {
        rows.bits[word] = a.bits[word] | b.bits[word];
    }
    return rows;
}

// visit(firstRow, rowCount) for each run of neighbouring rows in the set, from the top.
template <typename Visit>
void forEachRowRun(const FrameRows& rows, Visit&& visit) {
    int row = 0;
    while (row < frameHeight) {
        const int word = row / 64;
        const uint64_t ahead = rows.bits[word] >> (row % 64);
        if (ahead == 0) {
            row = (word + 1) * 64;
            continue;
        }
        row += std::countr_zero(ahead);
        int end = row;
        // A run may go on into the next word.
        while (end < frameHeight) {
            const uint64_t rest = rows.bits[end / 64] >> (end % 64);
            const int ones = std::countr_one(rest);
            end += ones;
            if (ones < 64 - (end - ones) % 64) {
                break;
            }
        }
        visit(row, end - row);
        row = end;
    }
}

// Colour 0 in every row of the set.
inline void clearRows(FrameBuffer& frame, const FrameRows& rows) {
    forEachRowRun(rows, [&](int first, int count) {
        std::memset(&frame.pixels[frameWidth * first], 0, std::size_t{frameWidth} * count);
    });
}

}  // namespace raster
