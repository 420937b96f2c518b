#include "scene/compose_frame.h"

#include <cstdint>

#include "raster/line.h"
#include "scene/frame_lines.h"
#include "scene/ship_pixels.h"

namespace scene {

namespace {

// Every pixel of a line lies in the rows of its two ends: those of a model's lines lie
// between its points' least and greatest y with the offset, unless a y wraps past 16 bits
// with it.
template <typename PointList>
void addModelRows(raster::FrameRows& drawn, const PointList& points, int16_t offset) {
    const int top = points.topY + offset;
    const int bottom = points.bottomY + offset;
    if (top < INT16_MIN || bottom > INT16_MAX) {
        raster::addRows(drawn, 0, raster::frameHeight - 1);
    } else {
        raster::addRows(drawn, top, bottom);
    }
}

}  // namespace

void drawFan(raster::FrameBuffer& frame, raster::FrameRows& drawn) {
    forEachFanLine([&](int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
        raster::drawLine(x1, y1, x2, y2, colour, frame);
    });
    raster::addRows(drawn, fanCentre - fanReachRows, fanCentre + fanReachRows);
}

void drawSpModel(raster::FrameBuffer& frame, raster::FrameRows& drawn) {
    forEachSpLine([&](int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
        raster::drawLine(x1, y1, x2, y2, colour, frame);
    });
    addModelRows(drawn, spPoints, spOriginY);
}

void drawShip(uint8_t colour, raster::FrameBuffer& frame, int16_t verticalOffset,
              raster::FrameRows& drawn) {
    drawShipLines(colour, frame, verticalOffset);
    addModelRows(drawn, shipPoints, verticalOffset);
}

raster::FrameRows composeFrame(uint8_t colour, raster::FrameBuffer& frame, int16_t verticalOffset) {
    raster::FrameRows drawn;
    drawFan(frame, drawn);
    drawSpModel(frame, drawn);
    drawShip(colour, frame, verticalOffset, drawn);
    return drawn;
}

}  // namespace scene
