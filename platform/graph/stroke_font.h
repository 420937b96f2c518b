// Stroked fonts: glyphs as pen strokes in font units, read from the Hershey JHF format
// or built in, and laid out as one-pixel lines at a scale.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace graph {

struct StrokeVertex {
    int8_t x = 0;
    int8_t y = 0;
    bool penDown = false;  // false: the pen moves here without drawing
};

struct Glyph {
    int8_t left = 0;  // advance box, relative to the glyph's own origin
    int8_t right = 0;
    std::vector<StrokeVertex> vertices;
    // Metrics of the face over the shapes: the strokes' width from the box's left edge, and
    // font units added before the box and after it (negative draws neighbours closer).
    double widthScale = 1.0;
    double leadUnits = 0.0;
    double trailUnits = 0.0;

    double advanceUnits() const { return leadUnits + (right - left) * widthScale + trailUnits; }
};

struct StrokeFont {
    static constexpr int firstChar = 32;
    static constexpr int charCount = 96;  // ' ' to DEL
    std::array<Glyph, charCount> glyphs{};
    // Font units from the top line of a text down to the glyphs' y = 0.
    int topToOriginUnits = 0;
    // Horizontal pixels per vertical pixel of a font unit: the face's proportions.
    double widthRatio = 1.0;
};

// Reads a JHF font: per glyph a 5-column number, a 3-column count of coordinate pairs,
// the left and right bounds as the first pair, then the strokes, " R" lifting the pen;
// each coordinate is its character minus 'R'. A glyph may go on over following lines.
// Glyphs are taken in character order from ' '. Nothing when the text is not such a font.
std::optional<StrokeFont> parseJhf(std::string_view text);

// A line in screen pixels, both ends included.
using LineSink = std::function<void(int x1, int y1, int x2, int y2)>;

// Lays text out with its top-left corner at x, y, scale pixels per font unit down the
// glyphs (scale times the font's widthRatio along them); upwards turns it a quarter turn
// anticlockwise about that corner.
void strokeText(const StrokeFont& font, double scale, bool upwards, int x, int y,
                std::string_view text, const LineSink& line);

}  // namespace graph
