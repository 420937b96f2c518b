// The JHF reader and the stroke layout, on small fonts made here and on the bundled one.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graph/builtin_font.h"
#include "platform/graph/stroke_font.h"
#include "tests/support/test_machine.h"

namespace {

using graph::parseJhf;
using graph::StrokeFont;

struct Segment {
    int x1, y1, x2, y2;
    friend bool operator==(const Segment&, const Segment&) = default;
};

std::vector<Segment> layout(const StrokeFont& font, double scale, std::string_view text,
                            bool upwards = false, int x = 0, int y = 0) {
    std::vector<Segment> segments;
    graph::strokeText(font, scale, upwards, x, y, text, [&](int x1, int y1, int x2, int y2) {
        segments.push_back({x1, y1, x2, y2});
    });
    return segments;
}

// Glyph ' ' is empty; glyph '!' is two strokes: (0,-12)-(0,2) and the dot (0,8)-(1,8).
// Bounds "MW": -5 .. 5.
const std::string twoGlyphs =
    "12345  1JZ\n"
    "12346  6MWRFRT RRZSZ\n";

TEST(JhfFont, ReadsBoundsAndStrokesInCharacterOrder) {
    const auto font = parseJhf(twoGlyphs);
    ASSERT_TRUE(font);
    const graph::Glyph& space = font->glyphs[0];
    EXPECT_EQ(space.left, -8);
    EXPECT_EQ(space.right, 8);
    EXPECT_TRUE(space.vertices.empty());
    const graph::Glyph& bang = font->glyphs[1];
    EXPECT_EQ(bang.left, -5);
    EXPECT_EQ(bang.right, 5);
    ASSERT_EQ(bang.vertices.size(), 4u);
    EXPECT_EQ(bang.vertices[0].y, -12);
    EXPECT_FALSE(bang.vertices[0].penDown);
    EXPECT_TRUE(bang.vertices[1].penDown);
    EXPECT_FALSE(bang.vertices[2].penDown);  // " R" lifted the pen
    EXPECT_EQ(bang.vertices[3].x, 1);
    // Characters the file does not reach are empty.
    EXPECT_TRUE(font->glyphs[2].vertices.empty());
}

TEST(JhfFont, GlyphsMayGoOnOverFollowingLines) {
    const std::string wrapped =
        "12345  1JZ\r\n"
        "12346  6MWRF\r\nRT R\nRZSZ\r\n";
    const auto a = parseJhf(twoGlyphs);
    const auto b = parseJhf(wrapped);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(layout(*a, 1.0, " !"), layout(*b, 1.0, " !"));
}

TEST(JhfFont, RefusesTextThatIsNoFont) {
    for (const std::string& text : {
             std::string(""),
             std::string("\n\n"),
             std::string("12345 xx JZ\n"),      // count not a number
             std::string("12345  0\n"),         // no bounds
             std::string("12345  3JZRF\n"),     // data stops early
             std::string("12345  2JZR\x01\n"),  // not a coordinate
             std::string("hello world, this is text\n"),
         }) {
        EXPECT_FALSE(parseJhf(text)) << text;
    }
}

TEST(JhfFont, ReadsTheBundledTriplexFont) {
    std::ifstream in(testing_support::bundledData() / "d" / "bp" / "bgi" / "rowmant.jhf");
    std::stringstream text;
    text << in.rdbuf();
    const auto font = parseJhf(text.str());
    ASSERT_TRUE(font);
    const graph::Glyph& e = font->glyphs['E' - StrokeFont::firstChar];
    EXPECT_EQ(e.left, -11);
    EXPECT_EQ(e.right, 10);
    for (const graph::Glyph& g : font->glyphs) {
        for (const graph::StrokeVertex& v : g.vertices) {
            ASSERT_GE(v.y, -16);
            ASSERT_LE(v.y, 16);
        }
    }
    EXPECT_EQ(font->topToOriginUnits, 20);  // a top line 8 units above the capitals at -12
}

TEST(StrokeLayout, PlacesGlyphsByAdvanceFromTheTopLine) {
    const auto font = parseJhf(twoGlyphs);
    ASSERT_TRUE(font);
    // '!' at 100, 50: first stroke at x 100 + 5, from y 50 + (20 - 12) to 50 + 22.
    EXPECT_EQ(layout(*font, 1.0, "!", false, 100, 50),
              (std::vector<Segment>{{105, 58, 105, 72}, {105, 78, 106, 78}}));
    // A space advances 16 units; scale 2 doubles every distance from the corner.
    EXPECT_EQ(layout(*font, 2.0, " !", false, 0, 0).front(), (Segment{42, 16, 42, 44}));
    // Upwards: a quarter turn anticlockwise about the corner.
    EXPECT_EQ(layout(*font, 1.0, "!", true, 100, 50).front(), (Segment{108, 45, 122, 45}));
    // Characters beyond the font draw nothing and take no room.
    EXPECT_EQ(layout(*font, 1.0, "\x01\xC8!", false, 100, 50),
              layout(*font, 1.0, "!", false, 100, 50));
}

// The face's metrics: the width ratio narrows every distance along the text; a glyph's
// width scale narrows its strokes from its box's left edge; lead and trail move it and
// what follows.
TEST(StrokeLayout, FaceMetricsScaleAndSpaceAlongTheTextOnly) {
    auto font = parseJhf(twoGlyphs);
    ASSERT_TRUE(font);
    font->widthRatio = 0.5;
    // '!' from x 100 + 5 * 0.5 (rounded half up), y as before.
    EXPECT_EQ(layout(*font, 2.0, "!", false, 100, 50).front(), (Segment{105, 66, 105, 94}));
    graph::Glyph& space = font->glyphs[0];
    space.widthScale = 0.5;  // 8 units of advance
    space.leadUnits = 1.0;
    space.trailUnits = 3.0;  // 12 in all
    EXPECT_EQ(space.advanceUnits(), 12.0);
    EXPECT_EQ(layout(*font, 2.0, " !", false, 0, 0).front(), (Segment{17, 16, 17, 44}));
    graph::Glyph& bang = font->glyphs[1];
    bang.widthScale = 2.0;
    bang.leadUnits = -2.0;
    // The dot's two ends 2 units apart, from (12 - 2 + 5 * 2) * 0.5 * 2.
    EXPECT_EQ(layout(*font, 2.0, " !", false, 0, 0).back(), (Segment{20, 56, 22, 56}));
}

TEST(BuiltinFont, DrawsEveryPrintableCharacterInsideItsCell) {
    const StrokeFont& font = graph::builtinFont();
    for (char c = '!'; c <= '~'; ++c) {
        const auto segments = layout(font, 1.0, std::string(1, c));
        EXPECT_FALSE(segments.empty()) << c;
        for (const Segment& s : segments) {
            for (const auto& [x, y] : {std::pair{s.x1, s.y1}, std::pair{s.x2, s.y2}}) {
                EXPECT_TRUE(x >= 1 && x <= 5 && y >= 0 && y <= 8) << c << " " << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(layout(font, 1.0, " ").empty());
    // 8-pixel cells at size 1.
    EXPECT_EQ(layout(font, 1.0, " -").front(), (Segment{9, 3, 13, 3}));
}

}  // namespace
