// The triplex face's own metrics over the Hershey Roman Triplex shapes: narrower than the
// Hershey proportions, with a few letters widened, narrowed or spaced so that the title
// sequence's logo wipes fall between letters and its short forms stand apart.
#pragma once

#include "platform/graph/stroke_font.h"

namespace graph {

// Horizontal pixels per vertical pixel of the face.
inline constexpr double triplexWidthRatio = 0.865;

// Sets the face's proportions and the metrics of the letters that differ.
void applyTriplexMetrics(StrokeFont& font);

}  // namespace graph
