#include "scene/ship_pixels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "model/edge_index.h"
#include "raster/line.h"
#include "scene/frame_lines.h"
#include "scene/screen_points.h"

namespace scene {

namespace {

// Room for the pixels of the bundled ship many times over (it sets about 1,400); a ship
// with more is drawn line by line in every frame.
constexpr int listCapacity = 16384;

enum class Listing : uint8_t { notYet, listed, tooMany };

// What the ship's lines were last drawn from (the points, the index, the row), and the
// offsets of their pixels once listed, with the rows their lines' ends span then. All of it
// is worked out again from the scene, so it is nothing a frame's state needs to hold.
struct CarriedPixels {
    bool valid = false;
    uint32_t edgeListsIndexed = 0;
    int pointCount = 0;
    ScreenPoint points[ShipPointList::entryCount - 1];
    // The frames drawn from them, up to 2, and the row of the last.
    int framesKept = 0;
    int16_t lastOffset = 0;
    Listing listing = Listing::notYet;
    int16_t listedOffset = 0;
    // The rows of the lines' ends in the list.
    int topRow = 0;
    int bottomRow = 0;
    int count = 0;
    uint16_t offsets[listCapacity] = {};
};

CarriedPixels carried;

// Word by word, with no early end: the page's C library compares a byte at a time.
bool sameBytes(const void* a, const void* b, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(a);
    const auto* q = static_cast<const unsigned char*>(b);
    uint64_t differ = 0;
    std::size_t n = 0;
    for (; n + sizeof(uint64_t) <= size; n += sizeof(uint64_t)) {
        uint64_t x = 0;
        uint64_t y = 0;
        std::memcpy(&x, p + n, sizeof x);
        std::memcpy(&y, q + n, sizeof y);
        differ |= x ^ y;
    }
    for (; n < size; ++n) {
        differ |= static_cast<uint64_t>(p[n] ^ q[n]);
    }
    return differ == 0;
}

std::size_t pointBytes(int pointCount) {
    return sizeof(ScreenPoint) * static_cast<std::size_t>(pointCount);
}

bool samePoints(int pointCount) {
    return carried.valid && carried.edgeListsIndexed == model::edgeListsIndexed &&
           carried.pointCount == pointCount &&
           sameBytes(carried.points, shipPoints.points, pointBytes(pointCount));
}

void carry(int pointCount) {
    carried.valid = true;
    carried.edgeListsIndexed = model::edgeListsIndexed;
    carried.pointCount = pointCount;
    std::memcpy(carried.points, shipPoints.points, pointBytes(pointCount));
    carried.framesKept = 0;
    carried.listing = Listing::notYet;
}

void drawEachLine(uint8_t colour, raster::FrameBuffer& frame, int16_t verticalOffset) {
    forEachShipLine(colour, verticalOffset,
                    [&](int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t lineColour) {
                        raster::drawLine(x1, y1, x2, y2, lineColour, frame);
                    });
}

// The lines drawn at the ship's row, their pixels listed as they are set, as far as the list
// has room.
void drawAndListPixels(uint8_t colour, raster::FrameBuffer& frame, int16_t verticalOffset) {
    uint16_t* next = carried.offsets;
    uint16_t* const end = carried.offsets + listCapacity;
    bool room = true;
    int top = raster::frameHeight;
    int bottom = -1;
    forEachShipLine(colour, verticalOffset,
                    [&](int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t lineColour) {
                        room = room && end - next >= raster::maxLinePixels;
                        if (room) {
                            next = raster::drawAndListLine(x1, y1, x2, y2, lineColour, frame, next);
                        } else {
                            raster::drawLine(x1, y1, x2, y2, lineColour, frame);
                        }
                        top = std::min({top, int{y1}, int{y2}});
                        bottom = std::max({bottom, int{y1}, int{y2}});
                    });
    carried.listing = room ? Listing::listed : Listing::tooMany;
    carried.listedOffset = verticalOffset;
    carried.topRow = top;
    carried.bottomRow = bottom;
    carried.count = static_cast<int>(next - carried.offsets);
}

// A line's pixels lie in the rows between its ends', and depend on those rows only where
// pixels fall off the frame's top or bottom: while all the ends stay on the drawable rows,
// the list moved by whole rows is the ship's at another row.
bool listHoldsAt(int16_t verticalOffset) {
    if (carried.listing != Listing::listed) {
        return false;
    }
    const int rows = verticalOffset - carried.listedOffset;
    return rows == 0 || (carried.topRow + rows >= 1 && carried.topRow >= 1 &&
                         carried.bottomRow + rows <= raster::frameHeight - 1 &&
                         carried.bottomRow <= raster::frameHeight - 1);
}

}  // namespace

// New points are drawn and listed at once, unless the last ones were drawn in one frame
// only, as when the ship is steered in every frame: then they are drawn line by line, and
// listed in the next frame that keeps them. A list that does not hold at the ship's row is
// made again once the ship stays at a row.
void drawShipLines(uint8_t colour, raster::FrameBuffer& frame, int16_t verticalOffset) {
    const int pointCount = model::shipEdgeIndex.pointCount;
    if (!samePoints(pointCount)) {
        const bool listNow = !carried.valid || carried.framesKept > 1;
        carry(pointCount);
        if (!listNow) {
            carried.framesKept = 1;
            carried.lastOffset = verticalOffset;
            drawEachLine(colour, frame, verticalOffset);
            return;
        }
    }
    carried.framesKept = std::min(carried.framesKept + 1, 2);
    const bool listNow = carried.listing == Listing::notYet ||
                         (carried.listing == Listing::listed && !listHoldsAt(verticalOffset) &&
                          verticalOffset == carried.lastOffset);
    carried.lastOffset = verticalOffset;
    if (listNow) {
        drawAndListPixels(colour, frame, verticalOffset);
        return;
    }
    if (!listHoldsAt(verticalOffset)) {
        drawEachLine(colour, frame, verticalOffset);
        return;
    }
    const int moved = raster::frameWidth * (verticalOffset - carried.listedOffset);
    for (int n = 0; n < carried.count; ++n) {
        frame.pixels[carried.offsets[n] + moved] = colour;
    }
}

void forgetShipPixels() {
    carried.valid = false;
}

}  // namespace scene
