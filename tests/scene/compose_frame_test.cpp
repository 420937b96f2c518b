// The composed frame: the fan, the sp model's depth test, the order of the layers and the
// 16-bit offsets.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "model/edge_index.h"
#include "model/model_edges.h"
#include "raster/frame_buffer.h"
#include "raster/line.h"
#include "scene/compose_frame.h"
#include "scene/frame_lines.h"
#include "scene/scene_state.h"
#include "scene/screen_points.h"

namespace {

using scene::ScreenPoint;

constexpr uint8_t shipColour = 14;
constexpr uint8_t spColour = 2;

// The frame draws each distinct edge of the model lists once, from the point lists. Here the
// point lists are written by hand, so every model entry gets a point of its own: then every
// edge is distinct and each is drawn from what the test wrote.
template <typename List, typename Index>
void indexEveryEdgeAsItsOwn(List& list, Index& index) {
    for (int i = 0; i < List::entryCount; ++i) {
        list.entries[i] = {static_cast<double>(i), 0.0, 0.0};
    }
    model::indexEdgeList(list, index);
}

// The screen point of a model entry, as the projection would leave it.
template <typename Points, typename Index>
void setEntry(Points& points, const Index& index, int entry, ScreenPoint point) {
    points.points[index.entryPoints[entry]] = point;
}

class ComposeFrame : public testing::Test {
  protected:
    void SetUp() override {
        indexEveryEdgeAsItsOwn(model::shipEdges, model::shipEdgeIndex);
        indexEveryEdgeAsItsOwn(model::spEdges, model::spEdgeIndex);
        scene::resetScene();
        scene::frameCounter = 1;
    }

    void compose(int16_t verticalOffset) {
        frame = raster::FrameBuffer{};
        scene::composeFrame(shipColour, frame, verticalOffset);
    }
    // The pixel of point (x, y), as the line routines address it.
    uint8_t at(int x, int y) const { return frame.pixels[raster::frameWidth * y + x - 1]; }

    raster::FrameBuffer frame{};
};

TEST_F(ComposeFrame, FanOfTheFirstFrame) {
    struct FanLine {
        int endX;
        int endY;
        uint8_t colour;
    };
    // Lines 0, 128 and 256; later lines draw over earlier ones, in higher colours.
    const FanLine lines[] = {{69, 41, 16}, {58, 60, 80}, {34, 65, 144}};
    compose(50);
    for (const FanLine& line : lines) {
        raster::FrameBuffer alone{};
        raster::drawLine(40, 40, static_cast<int16_t>(line.endX), static_cast<int16_t>(line.endY),
                         1, alone);
        for (int offset = 0; offset < raster::frameBytes; ++offset) {
            if (alone.pixels[offset] != 0) {
                EXPECT_GE(frame.pixels[offset], line.colour) << "offset " << offset;
                EXPECT_LE(frame.pixels[offset], 144) << "offset " << offset;
            }
        }
        EXPECT_EQ(at(line.endX, line.endY), line.colour) << line.endX << ", " << line.endY;
    }
}

// Empty lists: the fan stays within 30 columns and 26 rows of (40, 40), every unfilled ship
// edge is the one pixel at the ship's origin, and the sp model's all fall off the frame.
TEST_F(ComposeFrame, EmptyListsGiveTheFanAndTheShipOrigin) {
    for (int32_t count = 1; count <= 200; ++count) {
        scene::frameCounter = count;
        const auto verticalOffset = static_cast<int16_t>(30 + count % 41);
        compose(verticalOffset);
        EXPECT_EQ(at(160, verticalOffset), shipColour);
        for (int offset = 0; offset < raster::frameBytes; ++offset) {
            const uint8_t colour = frame.pixels[offset];
            const int x = offset % raster::frameWidth + 1, y = offset / raster::frameWidth;
            if (colour == 0 || (x == 160 && y == verticalOffset)) {
                continue;
            }
            ASSERT_TRUE(std::abs(x - 40) <= 30 && std::abs(y - 40) <= 26)
                << "frame " << count << ": (" << x << ", " << y << ")";
            ASSERT_TRUE(colour >= 16 && colour <= 144) << "frame " << count;
        }
    }
}

TEST_F(ComposeFrame, SpEdgeDrawnWhenOneEndIsNotBehind) {
    struct Case {
        int16_t depthP;
        int16_t depthQ;
        bool drawn;
    };
    const Case cases[] = {{-5, 0, true}, {0, -5, true},       {-5, -1, false},
                          {3, 7, true},  {-1, -32768, false}, {32767, -2, true}};
    for (const Case& c : cases) {
        // From (110, 100) to (120, 100) on the screen.
        setEntry(scene::spPoints, model::spEdgeIndex, 1, {-50, -200, c.depthP});
        setEntry(scene::spPoints, model::spEdgeIndex, 2, {-40, -200, c.depthQ});
        compose(50);
        EXPECT_EQ(at(115, 100), c.drawn ? spColour : 0) << c.depthP << ", " << c.depthQ;
    }
}

TEST_F(ComposeFrame, ShipCoversTheFanAndTheSpModel) {
    // A column at x 200, rows 10..59, then row 40 from x 10 to 310.
    setEntry(scene::spPoints, model::spEdgeIndex, 1, {40, -290, 0});
    setEntry(scene::spPoints, model::spEdgeIndex, 2, {40, -240, 0});
    setEntry(scene::shipPoints, model::shipEdgeIndex, 1, {-150, 0, 0});
    setEntry(scene::shipPoints, model::shipEdgeIndex, 2, {150, 0, 0});
    compose(40);
    EXPECT_EQ(at(200, 40), shipColour);
    EXPECT_EQ(at(50, 40), shipColour);
    EXPECT_EQ(at(200, 20), spColour);
    EXPECT_EQ(at(34, 65), 144);
}

TEST_F(ComposeFrame, OffsetsWrapAt16Bits) {
    // 32700 + 300 wraps to -32536: the column runs up from row 100, not down.
    setEntry(scene::spPoints, model::spEdgeIndex, 1, {0, -200, 0});
    setEntry(scene::spPoints, model::spEdgeIndex, 2, {0, 32700, 0});
    // 32700 + 160 wraps to -32676: the row runs left from x 60.
    setEntry(scene::shipPoints, model::shipEdgeIndex, 1, {32700, 0, 0});
    setEntry(scene::shipPoints, model::shipEdgeIndex, 2, {-100, 0, 0});
    compose(150);
    for (int y = 1; y < 100; ++y) {
        ASSERT_EQ(at(160, y), spColour) << "row " << y;
    }
    for (int y = 100; y < raster::frameHeight; ++y) {
        ASSERT_EQ(at(160, y), y == 150 ? shipColour : 0) << "row " << y;
    }
    for (int x = 1; x < raster::frameWidth; ++x) {
        ASSERT_EQ(at(x, 150), x <= 60 || x == 160 ? shipColour : 0) << "x " << x;
    }
}

// The ship's points: (x, y) of point k of the index, the rest at the ship's origin.
using ShipShape = std::vector<std::pair<int, ScreenPoint>>;

void shapeShip(const ShipShape& shape) {
    for (ScreenPoint& point : scene::shipPoints.points) {
        point = {};
    }
    for (const auto& [k, point] : shape) {
        scene::shipPoints.points[k] = point;
    }
}

// Edges 1 and 2 of the ship list: from its entry 1 to 2, then from entry 1 (joined 1 to 3),
// or from entry 2 (joined 2 to 3), to entry 4; the other entries each a point of its own. So
// both ways have the same number of points, and point 2 is entry 4's.
void indexShipJoining(int joined) {
    auto& entries = model::shipEdges.entries;
    for (int i = 1; i < model::ShipEdgeList::entryCount; ++i) {
        entries[i] = {static_cast<double>(i), 0.0, 0.0};
    }
    entries[3] = entries[joined];
    model::indexEdgeList(model::shipEdges, model::shipEdgeIndex);
}

// What the ship carries over from frame to frame (its points' pixels, moved with its row) gives
// the frame of the ship drawn anew, line by line, through every kind of change: the same
// points again, another colour, other rows, a point moved, a ship steered in every frame, one
// reaching above the frame, one with more pixels than the list holds, and the index made
// again with other edges between the same points.
TEST_F(ComposeFrame, TheCarriedShipIsTheShipDrawnAnew) {
    // Six lines about the origin, all on the frame from rows 30 to 170.
    const ShipShape diamond = {{0, {-30, 0, 0}}, {1, {0, -20, 0}},  {2, {0, -20, 0}},
                               {3, {30, 0, 0}},  {4, {30, 0, 0}},   {5, {0, 20, 0}},
                               {6, {0, 20, 0}},  {7, {-30, 0, 0}},  {8, {0, -20, 0}},
                               {9, {0, 20, 0}},  {10, {-30, 0, 0}}, {11, {30, 0, 0}}};
    ShipShape moved = diamond;
    moved[0].second.x = -31;
    // A line from 45 rows above the origin.
    const ShipShape tall = {{0, {-10, -45, 0}}, {1, {12, 30, 0}}};
    // 60 rows across the frame: more pixels than the list has room for.
    ShipShape wide;
    for (int k = 0; k < 60; ++k) {
        const auto y = static_cast<int16_t>(k - 30);
        wide.push_back({2 * k, {-159, y, 0}});
        wide.push_back({2 * k + 1, {159, y, 0}});
    }
    // Points 0 to 2 of the ship joined either way (indexShipJoining).
    const ShipShape joined = {{0, {-30, 0, 0}}, {1, {30, 0, 0}}, {2, {0, 25, 0}}};
    struct Step {
        const ShipShape* shape;
        uint8_t colour;
        int16_t verticalOffset;
        int joinIndexAt = 0;  // indexes the ship list anew, joining this entry to entry 3
    };
    const Step steps[] = {
        {&diamond, shipColour, 50},
        {&diamond, shipColour, 50},
        {&diamond, 9, 50},
        {&diamond, 9, 51},
        {&diamond, 9, 70},
        {&moved, 9, 70},
        {&diamond, 9, 70},
        {&moved, 9, 70},
        {&moved, 9, 70},
        // Listed at rows -5 to 70, 5 to 80, then 124 to 199 (moved to 200 at 170).
        {&tall, shipColour, 40},
        {&tall, shipColour, 40},
        {&tall, shipColour, 50},
        {&tall, shipColour, 50},
        {&tall, shipColour, 46},
        {&tall, shipColour, 45},
        {&tall, shipColour, 169},
        {&tall, shipColour, 169},
        {&tall, shipColour, 170},
        {&wide, shipColour, 100},
        {&wide, shipColour, 100},
        {&wide, shipColour, 100},
        {&joined, shipColour, 60, 1},
        {&joined, shipColour, 60},
        {&joined, shipColour, 60, 2},
        {&joined, shipColour, 60},
    };
    for (std::size_t n = 0; n < std::size(steps); ++n) {
        const Step& step = steps[n];
        if (step.joinIndexAt != 0) {
            indexShipJoining(step.joinIndexAt);
        }
        shapeShip(*step.shape);
        frame = raster::FrameBuffer{};
        scene::composeFrame(step.colour, frame, step.verticalOffset);

        raster::FrameBuffer anew{};
        raster::FrameRows rows;
        scene::drawFan(anew, rows);
        scene::drawSpModel(anew, rows);
        scene::forEachShipLine(step.colour, step.verticalOffset,
                               [&](int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t c) {
                                   raster::drawLine(x1, y1, x2, y2, c, anew);
                               });
        ASSERT_EQ(std::memcmp(frame.pixels, anew.pixels, raster::frameBytes), 0) << "step " << n;
    }
}

}  // namespace
