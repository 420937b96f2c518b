/*
 * Builds a frame of the scene from scratch. runFrame clears the buffer, has projectScene rotate
 * both edge lists into integer points, shifts the ship's vertical offset, advances the counter and
 * lets composeFrame draw. Angles, offset and counter live in the caller's Scene and carry over
 * between calls, so running a frame twice moves the scene twice. Entry 0 of the ship's points
 * steers the motion; the drawn edges start at entry 1.
 */
#include "reference_frame/frame.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <utility>

namespace reference_frame {

namespace {

// Drops the fraction, then keeps the low 16 bits: -3.9 gives -3, while 40000.7 gives 40000, which
// wraps to -25536.
int16_t toScreen(double value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(std::trunc(value))));
}

// Rotates each point about z, then y, then x, multiplied out into one matrix. Nothing is divided
// by depth, so distance does not shrink the picture.
template <typename Edges, typename Points>
void project(double sX, double cX, double sY, double cY, double sZ, double cZ, const Edges& edges,
             Points& points) {
    for (int i = 0; i < Points::entryCount; ++i) {
        const model::ModelPoint& p = edges.entries[i];
        const double x = (p.x * (cY * cZ) + p.y * (cY * sZ)) - p.z * sY;
        const double y =
            (p.x * ((sX * sY) * cZ - cX * sZ) + p.y * ((sX * sY) * sZ + cX * cZ)) + p.z * (sX * cY);
        const double z =
            (p.x * ((cX * sY) * cZ + sX * sZ) + p.y * ((cX * sY) * sZ - sX * cZ)) + p.z * (cX * cY);
        points.entries[i] = {toScreen(x), toScreen(y), toScreen(z)};
    }
}

void plot(int16_t x, int16_t y, uint8_t colour, raster::FrameBuffer& frame) {
    if (x > 0 && x < 320 && y > 0 && y < 200) {
        frame.pixels[320 * y + x - 1] = colour;
    }
}

}  // namespace

void projectScene(scene::FlightState& state, const model::ShipEdgeList& ship,
                  const model::SpEdgeList& sp, ShipEntryPoints& shipPoints,
                  SpEntryPoints& spPoints) {
    const double k = std::numbers::pi / 180.0;
    const double a = state.angleX * k, b = state.angleY * k, c = state.angleZ * k;
    project(std::sin(a), std::cos(a), std::sin(b), std::cos(b), std::sin(c), std::cos(c), ship,
            shipPoints);
    // Needs the ship's points of this frame, so the ship is projected first. These two angles
    // build up in radians and are used unconverted, unlike the ship's, which are in degrees.
    state.spAngleX = state.spAngleX - shipPoints.entries[0].depth * state.speed;
    state.spAngleZ = state.spAngleZ + shipPoints.entries[0].x * state.speed;
    project(std::sin(state.spAngleX), std::cos(state.spAngleX), 0.0, 1.0, std::sin(state.spAngleZ),
            std::cos(state.spAngleZ), sp, spPoints);
}

void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour,
              raster::FrameBuffer& frame) {
    if (x1 == x2) {
        if (y1 > y2) {
            std::swap(y1, y2);
        }
        // The body runs before the test, so equal ends still give one pixel; a longer span omits
        // its larger y: 3 to 6 sets rows 3, 4 and 5.
        do {
            plot(x1, y1, colour, frame);
            ++y1;
        } while (y1 < y2);
        return;
    }
    if (y1 == y2) {
        if (x1 > x2) {
            std::swap(x1, x2);
        }
        do {
            plot(x1, y1, colour, frame);
            ++x1;
        } while (x1 <= x2);
        return;
    }
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    if (dx > dy) {
        if (y2 < y1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int step = x1 < x2 ? 1 : -1;
        // From (10,10) to (15,12), dx is 5 and dy 2: the term goes from -5 to -1, then to 3, which
        // brings both ends to row 11 and leaves -7.
        int error = -dx;
        while (std::abs(x2 - x1) >= 2) {
            plot(x1, y1, colour, frame);
            plot(x2, y2, colour, frame);
            error += 2 * dy;
            if (error >= 0) {
                error -= 2 * dx;
                ++y1;
                --y2;
            }
            x1 = static_cast<int16_t>(x1 + step);
            x2 = static_cast<int16_t>(x2 - step);
        }
        // With an even dx the ends share a column but perhaps not a row: from (10,10) to (14,11)
        // they stop at (12,11) and (12,10). The first end's pixel is kept, so the swap above is
        // what makes the result independent of the caller's order.
        plot(x1, y1, colour, frame);
        if (x1 != x2) {
            plot(x2, y2, colour, frame);
        }
    } else {
        if (x2 < x1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int step = y1 < y2 ? 1 : -1;
        int error = -dy;
        while (std::abs(y2 - y1) >= 2) {
            plot(x1, y1, colour, frame);
            plot(x2, y2, colour, frame);
            error += 2 * dx;
            if (error >= 0) {
                error -= 2 * dy;
                ++x1;
                --x2;
            }
            y1 = static_cast<int16_t>(y1 + step);
            y2 = static_cast<int16_t>(y2 - step);
        }
        plot(x1, y1, colour, frame);
        if (y1 != y2) {
            plot(x2, y2, colour, frame);
        }
    }
}

void drawFan(int32_t frameCounter, raster::FrameBuffer& frame) {
    for (int i = 0; i <= 256; ++i) {
        // The 257 lines span 256 / 150, about 1.7 radians, and each frame turns them by 1 / 15,
        // ten line steps. Colours run from 16 to 144, two lines to a colour.
        const double a = static_cast<double>(frameCounter) / 15 + static_cast<double>(i) / 150;
        const auto dx = static_cast<int16_t>(std::cos(a) * 30);
        const auto dy = static_cast<int16_t>((std::sin(a) * 30) / 1.15);
        drawLine(40, 40, static_cast<int16_t>(40 + dx), static_cast<int16_t>(40 + dy),
                 static_cast<uint8_t>(i / 2 + 16), frame);
    }
}

void composeFrame(int32_t frameCounter, const ShipEntryPoints& shipPoints,
                  const SpEntryPoints& spPoints, uint8_t colour, raster::FrameBuffer& frame,
                  int16_t verticalOffset) {
    drawFan(frameCounter, frame);
    for (int e = 1; e <= model::spEdgeCapacity; ++e) {
        const scene::ScreenPoint& p = spPoints.entries[2 * e - 1];
        const scene::ScreenPoint& q = spPoints.entries[2 * e];
        // An edge is dropped when both depths are negative; with one end at 0 or more it is drawn
        // whole, not cut.
        if (p.depth >= 0 || q.depth >= 0) {
            drawLine(static_cast<int16_t>(p.x + 160), static_cast<int16_t>(p.y + 300),
                     static_cast<int16_t>(q.x + 160), static_cast<int16_t>(q.y + 300), 2, frame);
        }
    }
    // Drawn last, so the ship covers the fan and the other edges.
    for (int e = 1; e <= model::shipEdgeCapacity; ++e) {
        const scene::ScreenPoint& p = shipPoints.entries[2 * e - 1];
        const scene::ScreenPoint& q = shipPoints.entries[2 * e];
        drawLine(static_cast<int16_t>(p.x + 160), static_cast<int16_t>(p.y + verticalOffset),
                 static_cast<int16_t>(q.x + 160), static_cast<int16_t>(q.y + verticalOffset),
                 colour, frame);
    }
}

void runFrame(Scene& scene, const model::ShipEdgeList& ship, const model::SpEdgeList& sp,
              raster::FrameBuffer& frame) {
    std::memset(frame.pixels, 0, sizeof frame.pixels);
    projectScene(scene.state, ship, sp, scene.shipPoints, scene.spPoints);
    if (scene.shipPoints.entries[0].y < 0) {
        --scene.verticalOffset;
        if (scene.verticalOffset < 30) {
            scene.verticalOffset = 30;
        }
    } else {
        ++scene.verticalOffset;
        if (scene.verticalOffset > 70) {
            scene.verticalOffset = 70;
        }
    }
    // Advanced before drawing, so a counter of 0 draws its first fan with 1.
    ++scene.frameCounter;
    composeFrame(scene.frameCounter, scene.shipPoints, scene.spPoints, 14, frame,
                 scene.verticalOffset);
}

}  // namespace reference_frame
