#include "platform/graph/triplex_metrics.h"

namespace graph {

namespace {

struct GlyphMetrics {
    char character;
    double widthScale;
    double leadUnits;
    double trailUnits;
};

// The logo's columns: "Ta" of 115 pixels at size 9 with the "l" after it, "Ed" in 80 with
// its "r" after, "Quen" in 205 with the stem of its "t" beyond 220.
constexpr GlyphMetrics letters[] = {
    {'T', 1.16, 0.0, 0.0},                            // a wide crossbar
    {'a', 1.16, 0.0, 0.0},                            // round and open
    {'E', 0.90, 0.0, -2.0},                           // arms drawn in
    {'d', 0.90, -2.0, -1.0},                          // close to its neighbours
    {'l', 1.00, 1.0, 0.0},                            // stems that keep their distance
    {'t', 1.00, 1.0, 0.0},   {'.', 1.00, -1.0, 0.0},  // the full stop close to its word
};

}  // namespace

void applyTriplexMetrics(StrokeFont& font) {
    font.widthRatio = triplexWidthRatio;
    for (const GlyphMetrics& m : letters) {
        Glyph& glyph = font.glyphs[static_cast<std::size_t>(m.character - StrokeFont::firstChar)];
        glyph.widthScale = m.widthScale;
        glyph.leadUnits = m.leadUnits;
        glyph.trailUnits = m.trailUnits;
    }
}

}  // namespace graph
