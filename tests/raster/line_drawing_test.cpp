// Pixels, spans and lines, checked pixel by pixel against worked examples, plus the walk's
// promises on random lines and safety far outside the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "raster/frame_buffer.h"
#include "raster/line.h"
#include "raster/pixels.h"

namespace {

using raster::FrameBuffer;
using Point = std::pair<int, int>;  // (x, y) as the routines take them
using PointSet = std::set<Point>;

// Ink must not be zero, because drawnPoints takes a zero byte as unset, and it must differ from
// 0xEE, or a stray write of ink into a guard band would look like an untouched byte.
constexpr uint8_t ink = 7;

// The frame between two guard bands, so a write outside its 64000 bytes shows.
struct GuardedFrame {
    // Each band is 256 bytes, so guardsIntact notices a stray write that lands within that
    // distance of the frame; one further away falls outside this struct.
    uint8_t before[256];
    FrameBuffer frame;
    uint8_t after[256];
};

// Every call hands out the same static object and wipes it, so whatever a caller drew before is
// lost at the next call. To compare two drawings, copy the first one out, as
// ListedPixelsAreTheDrawnOnes does, or reduce it to a set of points, as lineSet does.
GuardedFrame& clearedFrame() {
    static GuardedFrame guarded;
    // The order matters: 0xEE goes over the whole struct first, then the pixels alone are zeroed,
    // which leaves the bands at 0xEE.
    std::memset(&guarded, 0xEE, sizeof guarded);
    std::memset(guarded.frame.pixels, 0, sizeof guarded.frame.pixels);
    return guarded;
}

bool guardsIntact(const GuardedFrame& guarded) {
    const auto intact = [](const uint8_t* band, std::size_t size) {
        return std::all_of(band, band + size, [](uint8_t b) { return b == 0xEE; });
    };
    return intact(guarded.before, sizeof guarded.before) &&
           intact(guarded.after, sizeof guarded.after);
}

// The drawn pixels as points: the byte at 320 y + x - 1 belongs to (x, y).
PointSet drawnPoints(const FrameBuffer& frame) {
    PointSet points;
    for (int offset = 0; offset < raster::frameBytes; ++offset) {
        if (frame.pixels[offset] != 0) {
            // This inverts the pixel rule: offset 63998 gives x = 318 + 1 = 319 and y = 199. The
            // last byte of a row comes out as x 320, so offset 319 is (320, 0), a point outside
            // the drawable area that an expected set does not contain.
            points.insert({offset % raster::frameWidth + 1, offset / raster::frameWidth});
        }
    }
    return points;
}

// Draws on a freshly cleared frame and returns a set of its own, so two results can be compared
// although both lines used the same buffer. The coordinates are narrowed to 16 bits, so the cases
// must stay within -32768 to 32767.
PointSet lineSet(int x1, int y1, int x2, int y2) {
    GuardedFrame& guarded = clearedFrame();
    raster::drawLine(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                     static_cast<int16_t>(y2), ink, guarded.frame);
    EXPECT_TRUE(guardsIntact(guarded));
    return drawnPoints(guarded.frame);
}

// Collects at(0) to at(count - 1). The parameter is a plain function pointer, so the lambdas
// passed in must capture nothing.
PointSet pointsWhere(int count, Point (*at)(int)) {
    PointSet points;
    for (int k = 0; k < count; ++k) {
        points.insert(at(k));
    }
    return points;
}

struct LineCase {
    std::string name;
    Point from;
    Point to;
    PointSet expected;
    // When false, the reversed line is simply not drawn by the test. The vertical cases leave it
    // out and give their directions separately: down from row 40 to 66 and up from row 40 to 14
    // both omit the larger row.
    bool eitherDirection;  // the reversed line sets the same points
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failure messages instead of the raw contents of the struct.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

class LineExamples : public testing::TestWithParam<LineCase> {};

// Whole sets are compared, so an extra pixel fails the test just as a missing one does.
TEST_P(LineExamples, SetsExactlyTheListedPoints) {
    const LineCase& c = GetParam();
    EXPECT_EQ(lineSet(c.from.first, c.from.second, c.to.first, c.to.second), c.expected);
    if (c.eitherDirection) {
        EXPECT_EQ(lineSet(c.to.first, c.to.second, c.from.first, c.from.second), c.expected);
    }
}

// The sloped cases show two walks that start at the ends and meet in the middle. From (10, 10) to
// (13, 20) there are 11 rows, and the walks share row 15; with (13, 21) there are 12, and they
// stop side by side on rows 15 and 16. The last argument turns each case name into part of the
// test name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Raster, LineExamples,
    testing::Values(
        LineCase{"steepMeetingOnOneRow",
                 {10, 10},
                 {13, 20},
                 {{10, 10},
                  {10, 11},
                  {11, 12},
                  {11, 13},
                  {11, 14},
                  {12, 15},
                  {12, 16},
                  {12, 17},
                  {12, 18},
                  {13, 19},
                  {13, 20}},
                 true},
        LineCase{"steepMeetingOnAdjacentRows",
                 {10, 10},
                 {13, 21},
                 {{10, 10},
                  {10, 11},
                  {11, 12},
                  {11, 13},
                  {11, 14},
                  {11, 15},
                  {12, 16},
                  {12, 17},
                  {12, 18},
                  {12, 19},
                  {13, 20},
                  {13, 21}},
                 true},
        LineCase{"shallow",
                 {10, 10},
                 {20, 13},
                 {{10, 10},
                  {11, 10},
                  {12, 11},
                  {13, 11},
                  {14, 11},
                  {15, 12},
                  {16, 12},
                  {17, 12},
                  {18, 12},
                  {19, 13},
                  {20, 13}},
                 true},
        LineCase{"shortWithMeetingPoint", {10, 10}, {11, 12}, {{10, 10}, {11, 11}, {11, 12}}, true},
        LineCase{"diagonalDown", {5, 5}, {9, 9}, {{5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}}, true},
        LineCase{"diagonalUp", {5, 9}, {9, 5}, {{5, 9}, {6, 8}, {7, 7}, {8, 6}, {9, 5}}, true},
        LineCase{"verticalLeavesOutLargerEnd",
                 {40, 40},
                 {40, 66},
                 pointsWhere(26,
                             [](int k) {
                                 // Rows 40 to 65: 26 points for a distance of 26, because row 66,
                                 // the larger end, is left out.
                                 return Point{40, 40 + k};
                             }),
                 false},
        LineCase{"verticalUpLeavesOutStart",
                 {40, 40},
                 {40, 14},
                 pointsWhere(26,
                             [](int k) {
                                 // Rows 14 to 39: the line starts at row 40, and as the larger row
                                 // that is the one omitted.
                                 return Point{40, 14 + k};
                             }),
                 false},
        LineCase{"horizontalKeepsBothEnds",
                 {40, 40},
                 {70, 40},
                 pointsWhere(31,
                             [](int k) {
                                 // Columns 40 to 70, which is 31 points: unlike a vertical line, a
                                 // horizontal one sets both ends.
                                 return Point{40 + k, 40};
                             }),
                 true},
        LineCase{"singlePoint", {7, 7}, {7, 7}, {{7, 7}}, false},
        LineCase{"horizontalEnteringFromLeft",
                 {-50, 100},
                 {50, 100},
                 pointsWhere(50,
                             [](int k) {
                                 // Column 0 is outside the drawable area, so the visible part
                                 // begins at column 1 and runs to the end at 50.
                                 return Point{1 + k, 100};
                             }),
                 true},
        LineCase{"entirelyOutside", {-40, -30}, {-5, -2}, {}, true},
        LineCase{"alongRowZero", {5, 0}, {300, 0}, {}, true},
        LineCase{"alongColumnZero", {0, 5}, {0, 150}, {}, true},
        // Lines that only graze the drawable area with a few pixels.
        LineCase{"grazesColumnOne", {-3, 10}, {1, 30}, {{1, 28}, {1, 29}, {1, 30}}, true},
        LineCase{"grazesRowOne", {5, -10}, {40, 1}, {{39, 1}, {40, 1}}, true},
        LineCase{"grazesColumn319", {319, 100}, {330, 96}, {{319, 100}}, true},
        LineCase{"grazesRow199", {10, 199}, {16, 230}, {{10, 199}}, true},
        // Far outside: the walks still cover every pixel, only the visible ones land.
        LineCase{"farDiagonal",
                 {-32768, -32768},
                 {32767, 32767},
                 pointsWhere(199,
                             [](int k) {
                                 // On the line x = y the rows run out first: 199 is the last
                                 // drawable row, while the columns go on to 319.
                                 return Point{1 + k, 1 + k};
                             }),
                 true},
        LineCase{"farAntiDiagonal",
                 {-32567, 32767},
                 {32767, -32567},
                 pointsWhere(199,
                             [](int k) {
                                 // The ends satisfy x + y = 200, since -32567 + 32767 = 200, so
                                 // the visible pixels run from (1, 199) to (199, 1).
                                 return Point{1 + k, 199 - k};
                             }),
                 true},
        LineCase{"farHorizontal",
                 {-32768, 150},
                 {32767, 150},
                 pointsWhere(319,
                             [](int k) {
                                 return Point{1 + k, 150};
                             }),
                 true},
        LineCase{"farVertical",
                 {100, 32767},
                 {100, -32768},
                 pointsWhere(199,
                             [](int k) {
                                 return Point{100, 1 + k};
                             }),
                 false},
        LineCase{"farShallowEndsOnTheLowerRow",
                 {-32768, 0},
                 {32767, 1},
                 pointsWhere(319,
                             [](int k) {
                                 // The line spans 65535 columns and changes row once, halfway. The
                                 // first half, columns -32768 to -1, lies on row 0, and the
                                 // second, columns 0 to 32767, on row 1, so all the visible
                                 // columns 1 to 319 fall on row 1.
                                 return Point{1 + k, 1};
                             }),
                 true},
        LineCase{"farAboveTheFrame", {-32768, -32768}, {32767, -1}, {}, true}),
    [](const testing::TestParamInfo<LineCase>& testInfo) { return testInfo.param.name; });

TEST(Raster, PlotPixelFollowsThePixelRule) {
    struct PlotCase {
        int x;
        int y;
        int offset;  // -1: nothing is set
    };
    // The limits apply to the coordinates, not to the offset. Unchecked, (0, 5) would give 1599,
    // the last byte of row 4, (5, 0) would give 4 and (320, 5) would give 1919: all inside the
    // buffer, yet nothing may be set for them.
    const PlotCase cases[] = {{1, 1, 320},   {319, 199, 63998},  {0, 5, -1},       {5, 0, -1},
                              {320, 5, -1},  {5, 200, -1},       {-1, -1, -1},     {1, 199, 63680},
                              {319, 1, 638}, {32767, 32767, -1}, {-32768, 100, -1}};
    for (const PlotCase& c : cases) {
        GuardedFrame& guarded = clearedFrame();
        raster::plotPixel(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), ink, guarded.frame);
        // All set offsets are gathered rather than just the expected one looked up, so a pixel in
        // the wrong place or a second pixel fails too.
        std::vector<int> set;
        for (int offset = 0; offset < raster::frameBytes; ++offset) {
            if (guarded.frame.pixels[offset] != 0) {
                set.push_back(offset);
            }
        }
        const std::vector<int> expected =
            c.offset < 0 ? std::vector<int>{} : std::vector<int>{c.offset};
        EXPECT_EQ(set, expected) << "(" << c.x << ", " << c.y << ")";
        EXPECT_TRUE(guardsIntact(guarded));
    }
}

TEST(Raster, SpansClipEachPixel) {
    GuardedFrame& guarded = clearedFrame();
    // Both spans run from the larger end to the smaller and overshoot the frame on both sides, so
    // this covers reversed ends and clipping together. Columns 1 to 319 and rows 1 to 199 must
    // remain.
    raster::drawHorizontalSpan(330, 60, -20, ink, guarded.frame);
    raster::drawVerticalSpan(50, 250, -5, ink, guarded.frame);
    PointSet expected = pointsWhere(319, [](int k) { return Point{1 + k, 60}; });
    for (int y = 1; y <= 199; ++y) {
        // Row 60 is inserted a second time here, where the spans cross at (50, 60); the set keeps
        // it once, just as drawnPoints reports it once.
        expected.insert({50, y});
    }
    EXPECT_EQ(drawnPoints(guarded.frame), expected);
    EXPECT_TRUE(guardsIntact(guarded));
}

// The points drawn inside the box of two corners (cut to the drawable area), which are
// cleared again.
PointSet takePointsInBox(FrameBuffer& frame, int x1, int y1, int x2, int y2) {
    PointSet points;
    // The corners may come in any order. A box wholly outside leaves the loop empty: for rows -30
    // to -5 it would start at 1 and end at -5.
    for (int y = std::max(std::min(y1, y2), 1); y <= std::min(std::max(y1, y2), 199); ++y) {
        for (int x = std::max(std::min(x1, x2), 1); x <= std::min(std::max(x1, x2), 319); ++x) {
            uint8_t& pixel = frame.pixels[raster::frameWidth * y + x - 1];
            if (pixel != 0) {
                points.insert({x, y});
                // Clearing what was found gives the next line an empty frame without wiping all of
                // it. A pixel set outside the box stays behind, and the callers look for such
                // leftovers at the end of their loops.
                pixel = 0;
            }
        }
    }
    return points;
}

// Random sloped lines: exactly max(dx, dy) + 1 pixels, one per row or column, both ends
// included, the same either way round.
TEST(Raster, SlopedLinesKeepTheirPromises) {
    GuardedFrame& guarded = clearedFrame();
    FrameBuffer& frame = guarded.frame;
    // The fixed seed repeats the same sequence in every run with a given standard library, so a
    // reported line can be reproduced.
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> xs(1, 319);
    std::uniform_int_distribution<int> ys(1, 199);
    for (int n = 0; n < 600; ++n) {
        const int x1 = xs(random), y1 = ys(random), x2 = xs(random), y2 = ys(random);
        // Horizontal and vertical lines and single points are skipped: a vertical line leaves out
        // its larger end, so neither the pixel count nor the check for both ends below would hold
        // for it.
        if (x1 == x2 || y1 == y2) {
            continue;
        }
        // The box uses the outer corners whichever way the line is drawn, since both directions
        // cover the same box. Each call also empties it, so the reversed line starts from a blank
        // frame.
        const auto draw = [&](int ax, int ay, int bx, int by) {
            raster::drawLine(static_cast<int16_t>(ax), static_cast<int16_t>(ay),
                             static_cast<int16_t>(bx), static_cast<int16_t>(by), ink, frame);
            return takePointsInBox(frame, x1, y1, x2, y2);
        };
        const PointSet points = draw(x1, y1, x2, y2);
        const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
        ASSERT_EQ(points.size(), static_cast<std::size_t>(std::max(dx, dy) + 1))
            << x1 << "," << y1 << " " << x2 << "," << y2;
        EXPECT_TRUE(points.contains({x1, y1}) && points.contains({x2, y2}));
        std::set<int> majors;
        for (const Point& p : points) {
            // Columns are collected for a shallow line and rows for a steep one. As many distinct
            // values as points means that no column or row holds two pixels. At 45 degrees either
            // choice works.
            majors.insert(dx > dy ? p.first : p.second);
        }
        EXPECT_EQ(majors.size(), points.size());
        EXPECT_EQ(draw(x2, y2, x1, y1), points);
    }
    EXPECT_EQ(drawnPoints(frame), PointSet{});
    EXPECT_TRUE(guardsIntact(guarded));
}

// A line partly or wholly off the frame sets the visible part of the same line drawn
// wholly on it.
TEST(Raster, LinesOffTheFrameKeepTheirVisiblePart) {
    GuardedFrame& guarded = clearedFrame();
    FrameBuffer& frame = guarded.frame;
    std::mt19937 random(31);
    std::uniform_int_distribution<int> extent(1, 150);
    std::uniform_int_distribution<int> shiftX(-320, 320);
    std::uniform_int_distribution<int> shiftY(-220, 220);
    for (int n = 0; n < 600; ++n) {
        const int width = extent(random), height = extent(random);
        // The remainder is at most 318 - width, so x1 is at most 319 - width and x2 at most 319.
        // With width 150, x1 lies in 1 to 169. The rows below work the same way with 199, which
        // keeps the unshifted line wholly on the frame.
        const int x1 = 1 + static_cast<int>(random() % (319 - width));
        const int x2 = x1 + width;
        const int top = 1 + static_cast<int>(random() % (199 - height));
        // Even rounds slope down the frame and odd ones up it, so both signs of slope are tested.
        const int y1 = n % 2 == 0 ? top : top + height;
        const int y2 = n % 2 == 0 ? top + height : top;
        const int sx = shiftX(random), sy = shiftY(random);
        const auto draw = [&](int ox, int oy) {
            raster::drawLine(static_cast<int16_t>(x1 + ox), static_cast<int16_t>(y1 + oy),
                             static_cast<int16_t>(x2 + ox), static_cast<int16_t>(y2 + oy), ink,
                             frame);
            return takePointsInBox(frame, x1 + ox, y1 + oy, x2 + ox, y2 + oy);
        };
        PointSet expected;
        // The unshifted line serves as the reference: its pixels are moved by (sx, sy) and cut to
        // the drawable area. The test thus requires that clipping does not change which pixels a
        // line takes where it is visible.
        for (const Point& p : draw(0, 0)) {
            const Point moved{p.first + sx, p.second + sy};
            if (moved.first >= 1 && moved.first <= 319 && moved.second >= 1 &&
                moved.second <= 199) {
                expected.insert(moved);
            }
        }
        ASSERT_EQ(draw(sx, sy), expected) << x1 << "," << y1 << " " << x2 << "," << y2;
    }
    EXPECT_EQ(drawnPoints(frame), PointSet{});
    EXPECT_TRUE(guardsIntact(guarded));
}

// The walk as the decision term runs it, from the first end to the meeting point and the
// mirror image from the second end: the pixels a sloped line must set.
std::vector<Point> walkedByDecisions(int x1, int y1, int x2, int y2) {
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    // Equal distances count as steep, so a 45-degree line is walked along y.
    const bool alongY = dx <= dy;
    // Swapping the ends makes the minor coordinate grow from the first end to the second. The
    // minor move is then always +1 from the first end and -1 from the second, and only the major
    // step needs a sign.
    if (alongY ? x2 < x1 : y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int major = alongY ? dy : dx, minor = alongY ? dx : dy;
    const int step = alongY ? (y1 < y2 ? 1 : -1) : (x1 < x2 ? 1 : -1);
    std::vector<Point> points;
    int error = -major, moved = 0;
    for (int k = 0; k <= major / 2; ++k) {
        if (k > 0) {
            // From (10, 10) to (13, 20), major is 10 and minor 3. The error starts at -10 and goes
            // to -4, then 2, which moves x and resets it to -18; then -12, -6 and 0, which moves x
            // again. Zero counts as a move, so the first walk reaches (12, 15) at k = 5.
            error += 2 * minor;
            if (error >= 0) {
                error -= 2 * major;
                ++moved;
            }
        }
        const Point first =
            alongY ? Point{x1 + moved, y1 + k * step} : Point{x1 + k * step, y1 + moved};
        const Point second =
            alongY ? Point{x2 - moved, y2 - k * step} : Point{x2 - k * step, y2 - moved};
        points.push_back(first);
        // With an even major both walks arrive at the middle in the last round, so only the first
        // walk's pixel is kept: major 10 gives 6 + 5 = 11 points. With an odd major the last two
        // pixels are neighbours and both belong: 11 gives 12. A doubled point would fail the check
        // below, which clears each pixel as it is met.
        if (k < major / 2 || major % 2 != 0) {
            points.push_back(second);
        }
    }
    return points;
}

// Every slope of every length a line inside the frame can have, in all four directions:
// exactly the pixels of the decision term's walk.
TEST(Raster, EverySlopedLineInsideTheFrameSetsTheWalksPixels) {
    GuardedFrame& guarded = clearedFrame();
    FrameBuffer& frame = guarded.frame;
    const auto check = [&](int x1, int y1, int x2, int y2) {
        raster::drawLine(static_cast<int16_t>(x1), static_cast<int16_t>(y1),
                         static_cast<int16_t>(x2), static_cast<int16_t>(y2), ink, frame);
        for (const Point& p : walkedByDecisions(x1, y1, x2, y2)) {
            // There is no bounds check here, so the lines passed in must lie inside the drawable
            // area, as those from the loops below do.
            uint8_t& pixel = frame.pixels[raster::frameWidth * p.second + p.first - 1];
            if (pixel != ink) {
                // Returning early leaves the rest of the line on the frame; that does no harm,
                // because the ASSERT around the call then ends the test.
                return false;
            }
            pixel = 0;
        }
        return true;
    };
    // The box always has its corner at (1, 1), so 318 widths and 198 heights reach exactly to
    // column 319 and row 199. That makes 62964 boxes with four lines each.
    for (int width = 1; width <= 318; ++width) {
        for (int height = 1; height <= 198; ++height) {
            const int left = 1, right = 1 + width, top = 1, bottom = 1 + height;
            ASSERT_TRUE(check(left, top, right, bottom) && check(left, bottom, right, top) &&
                        check(right, top, left, bottom) && check(right, bottom, left, top))
                << width << " x " << height;
        }
        // Anything set that the walk does not set is still there.
        ASSERT_EQ(drawnPoints(frame), PointSet{}) << "width " << width;
    }
    EXPECT_TRUE(guardsIntact(guarded));
}

// The list of a line's pixels is what drawLine sets, each pixel once, in the frame's bounds,
// and the line drawn while listed is drawLine's:
// spans, single points, sloped lines inside, across the edges and far outside the frame,
// and lines between any 16-bit points.
TEST(Raster, ListedPixelsAreTheDrawnOnes) {
    std::vector<std::array<int, 4>> lines = {{5, 5, 5, 5},
                                             {0, 0, 0, 0},
                                             {10, 7, 300, 7},
                                             {7, 10, 7, 190},
                                             {-50, 100, 400, 100},
                                             {100, -50, 100, 400},
                                             {1, 1, 319, 199},
                                             {319, 1, 1, 199},
                                             {-30, 20, 40, 90},
                                             {300, 190, 360, 230},
                                             {-32768, -32768, 32767, 32767},
                                             {-32768, 150, 32767, 20},
                                             {400, 400, 500, 300},
                                             {160, 100, 161, 100}};
    std::mt19937 random(47);
    std::uniform_int_distribution<int> near(-60, 380);
    std::uniform_int_distribution<int> anywhere(-32768, 32767);
    for (int n = 0; n < 3000; ++n) {
        // Every tenth line takes its ends from the whole 16-bit range; the others stay around the
        // frame, where many cross an edge.
        auto& pick = n % 10 == 0 ? anywhere : near;
        lines.push_back({pick(random), pick(random), pick(random), pick(random)});
    }
    // The list is reused for all lines and not cleared, so only the entries before the returned
    // end belong to the current line.
    std::vector<uint16_t> listed(raster::maxLinePixels + 1);
    for (const auto& [x1, y1, x2, y2] : lines) {
        const auto xa = static_cast<int16_t>(x1), ya = static_cast<int16_t>(y1);
        const auto xb = static_cast<int16_t>(x2), yb = static_cast<int16_t>(y2);
        GuardedFrame& listing = clearedFrame();
        const uint16_t* end =
            raster::drawAndListLine(xa, ya, xb, yb, ink, listing.frame, listed.data());
        ASSERT_TRUE(guardsIntact(listing));
        // A copy is needed because listing and guarded refer to the same static frame: the next
        // clearedFrame call wipes what was drawn while listing. Being static also keeps the buffer
        // off the stack.
        static FrameBuffer drawnWhileListed;
        drawnWhileListed = listing.frame;
        const auto count = end - listed.data();
        ASSERT_LE(count, raster::maxLinePixels) << x1 << ", " << y1 << " to " << x2 << ", " << y2;
        GuardedFrame& guarded = clearedFrame();
        raster::drawLine(xa, ya, xb, yb, ink, guarded.frame);
        FrameBuffer& frame = guarded.frame;
        ASSERT_EQ(std::memcmp(drawnWhileListed.pixels, frame.pixels, raster::frameBytes), 0)
            << x1 << ", " << y1 << " to " << x2 << ", " << y2 << ": drawn while listed";
        for (const uint16_t* offset = listed.data(); offset != end; ++offset) {
            // A 16-bit offset can go up to 65535, beyond the 64000 bytes of the frame, so it is
            // checked before it is used as an index.
            ASSERT_LT(*offset, raster::frameBytes);
            // Cleared as it is met, so a pixel listed twice is found unset the second time.
            ASSERT_EQ(frame.pixels[*offset], ink)
                << x1 << ", " << y1 << " to " << x2 << ", " << y2 << ": offset " << *offset;
            frame.pixels[*offset] = 0;
        }
        ASSERT_EQ(drawnPoints(frame), PointSet{})
            << x1 << ", " << y1 << " to " << x2 << ", " << y2 << ": drawn, not listed";
    }
}

TEST(Raster, LinesThatCanShowAreThoseWhoseEndsShareNoSideOffTheFrame) {
    std::mt19937 random(53);
    // Around each edge of the drawable area (x 1..319, y 1..199), and anywhere.
    const int edges[] = {-32768, -1, 0, 1, 2, 198, 199, 200, 318, 319, 320, 32767};
    std::uniform_int_distribution<int> near(-5, 5);
    std::uniform_int_distribution<int> anywhere(-32768, 32767);
    // About a quarter of the values come from the whole 16-bit range and the rest lie within 5 of
    // a listed edge, where an off-by-one in a comparison would show. The sums are plain ints and
    // can leave the 16-bit range: 32767 + 5 is 32772.
    const auto pick = [&] {
        return random() % 4 == 0 ? anywhere(random)
                                 : edges[random() % std::size(edges)] + near(random);
    };
    for (int n = 0; n < 100000; ++n) {
        const int x1 = pick(), y1 = pick(), x2 = pick(), y2 = pick();
        // The expected answer is a quick test on the ends alone: one common bit is enough to rule
        // the line out. A line whose ends share no bit can still pass by a corner without setting
        // a pixel, so true does not promise a visible one.
        ASSERT_EQ(raster::lineCanShow(x1, y1, x2, y2),
                  (raster::sidesOffFrame(x1, y1) & raster::sidesOffFrame(x2, y2)) == 0)
            << x1 << ", " << y1 << " to " << x2 << ", " << y2;
    }
}

TEST(Raster, HeavyRandomDrawingLeavesRowZeroAndColumn319Alone) {
    GuardedFrame& guarded = clearedFrame();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> near(-400, 720);
    std::uniform_int_distribution<int> anywhere(-32768, 32767);
    // The frame is not cleared between lines, so a stray pixel from any of the 5000 lines survives
    // to the checks below unless a later zero overwrites it, and the colours run from 1 to 255.
    for (int n = 0; n < 5000; ++n) {
        auto& pick = n % 50 == 0 ? anywhere : near;
        // C++ does not fix the order in which function arguments are evaluated, so compilers may
        // hand the random values to different coordinates. The checks hold for any line, so they
        // do not depend on it.
        raster::drawLine(static_cast<int16_t>(pick(random)), static_cast<int16_t>(pick(random)),
                         static_cast<int16_t>(pick(random)), static_cast<int16_t>(pick(random)),
                         static_cast<uint8_t>(1 + n % 255), guarded.frame);
    }
    for (int x = 0; x < raster::frameWidth; ++x) {
        ASSERT_EQ(guarded.frame.pixels[x], 0) << "row 0, column " << x;
    }
    for (int row = 0; row < raster::frameHeight; ++row) {
        // This byte is where x 320 of the row would land, and also x 0 of the next row, since 320
        // (y + 1) + 0 - 1 = 320 y + 319. One check therefore covers overruns at both the right and
        // the left edge.
        ASSERT_EQ(guarded.frame.pixels[raster::frameWidth * row + 319], 0) << "row " << row;
    }
    EXPECT_TRUE(guardsIntact(guarded));
}

}  // namespace
