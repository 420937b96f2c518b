/*
 * Turns JHF text into glyphs, and glyphs into screen lines. parseJhf walks the text once through a
 * JhfReader, whose position moves on with each field or character taken, and one malformed glyph
 * discards the whole font. strokeText then keeps a pen position in font units, scales each vertex
 * to pixels and hands the segments to the caller's sink, so nothing here writes pixels or clips.
 */
#include "platform/graph/stroke_font.h"

#include <cmath>

namespace graph {

namespace {

constexpr int hersheyTopToOriginUnits = 20;  // capitals reach y = -12: a top line 8 above

bool isLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// A right-aligned field of digits with leading spaces.
std::optional<int> fieldNumber(std::string_view field) {
    int value = 0;
    bool digits = false;
    for (char c : field) {
        // Spaces are padding only before the first digit: "  7" gives 7, while "1 2" and a blank
        // field give nothing.
        if (c == ' ' && !digits) {
            continue;
        }
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        digits = true;
    }
    if (!digits) {
        return std::nullopt;
    }
    return value;
}

class JhfReader {
  public:
    explicit JhfReader(std::string_view text) : text_(text) {}

    void skipLineBreaks() {
        while (position_ < text_.size() && isLineBreak(text_[position_])) {
            ++position_;
        }
    }
    bool atEnd() const { return position_ >= text_.size(); }
    // count characters of one line, for the header fields.
    std::optional<std::string_view> field(std::size_t count) {
        if (position_ + count > text_.size()) {
            return std::nullopt;
        }
        const std::string_view f = text_.substr(position_, count);
        for (char c : f) {
            if (isLineBreak(c)) {
                return std::nullopt;
            }
        }
        position_ += count;
        return f;
    }
    // The next data character, read over line breaks.
    std::optional<char> dataChar() {
        skipLineBreaks();
        if (atEnd()) {
            return std::nullopt;
        }
        const char c = text_[position_++];
        // A space passes because it is data: as a coordinate it is 32 - 82 = -50, and '~' is 44,
        // so both ends fit int8_t.
        if (c < ' ' || c > '~') {
            return std::nullopt;
        }
        return c;
    }

  private:
    std::string_view text_;
    std::size_t position_ = 0;
};

std::optional<Glyph> readGlyph(JhfReader& reader) {
    const auto number = reader.field(5);
    const auto count = reader.field(3);
    if (!number || !count || !fieldNumber(*number)) {
        return std::nullopt;
    }
    const auto pairs = fieldNumber(*count);
    // The count includes the bounds pair and the pen lifts, so 1 is a glyph without strokes that
    // can still advance the pen.
    if (!pairs || *pairs < 1) {
        return std::nullopt;
    }
    Glyph glyph;
    bool penDown = false;
    for (int i = 0; i < *pairs; ++i) {
        const auto a = reader.dataChar();
        const auto b = reader.dataChar();
        if (!a || !b) {
            return std::nullopt;
        }
        const auto x = static_cast<int8_t>(*a - 'R');
        const auto y = static_cast<int8_t>(*b - 'R');
        if (i == 0) {
            glyph.left = x;
            glyph.right = y;
        } else if (*a == ' ' && *b == 'R') {
            penDown = false;
        } else {
            // The first vertex after the bounds or a lift is only a move; those that follow are
            // drawn to.
            glyph.vertices.push_back({x, y, penDown});
            penDown = true;
        }
    }
    return glyph;
}

int roundToPixel(double v) {
    return static_cast<int>(std::floor(v + 0.5));
}

}  // namespace

std::optional<StrokeFont> parseJhf(std::string_view text) {
    StrokeFont font;
    font.topToOriginUnits = hersheyTopToOriginUnits;
    JhfReader reader(text);
    int index = 0;
    for (reader.skipLineBreaks(); !reader.atEnd(); reader.skipLineBreaks()) {
        auto glyph = readGlyph(reader);
        if (!glyph) {
            return std::nullopt;
        }
        // Glyphs past the 96th are still parsed, so a bad one there fails the font, but they are
        // not kept. With fewer than 96, the rest stay empty: no strokes and no advance.
        if (index < StrokeFont::charCount) {
            font.glyphs[static_cast<std::size_t>(index)] = std::move(*glyph);
        }
        ++index;
    }
    if (index == 0) {
        return std::nullopt;
    }
    return font;
}

void strokeText(const StrokeFont& font, double scale, bool upwards, int x, int y,
                std::string_view text, const LineSink& line) {
    const double alongScale = scale * font.widthRatio;
    double penUnits = 0.0;
    for (char c : text) {
        const int index = static_cast<unsigned char>(c) - StrokeFont::firstChar;
        if (index < 0 || index >= StrokeFont::charCount) {
            continue;
        }
        const Glyph& glyph = font.glyphs[static_cast<std::size_t>(index)];
        const double originUnits = penUnits + glyph.leadUnits;
        int lastAlong = 0;
        int lastAcross = 0;
        const std::vector<StrokeVertex>& vertices = glyph.vertices;
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const StrokeVertex& v = vertices[i];
            // Rounding starts from the position in the whole text, not from the previous vertex,
            // so errors do not build up along it.
            const int along =
                roundToPixel((originUnits + (v.x - glyph.left) * glyph.widthScale) * alongScale);
            const int across = roundToPixel((v.y + font.topToOriginUnits) * scale);
            // A stroke of one point is a dot.
            const bool dot = !v.penDown && (i + 1 == vertices.size() || !vertices[i + 1].penDown);
            if (v.penDown || dot) {
                const int fromAlong = dot ? along : lastAlong;
                const int fromAcross = dot ? across : lastAcross;
                if (upwards) {
                    // Upwards, the distance along the text is taken off y and the distance across
                    // is added to x: with along 10 and across 4 from (100, 200), the point is
                    // (104, 190) instead of (110, 204).
                    line(x + fromAcross, y - fromAlong, x + across, y - along);
                } else {
                    line(x + fromAlong, y + fromAcross, x + along, y + across);
                }
            }
            lastAlong = along;
            lastAcross = across;
        }
        penUnits += glyph.advanceUnits();
    }
}

}  // namespace graph
