// The library's own small font: strokes on a 5 by 7 grid in 8 by 8 cells, one font unit
// per pixel at size 1. It stands in when a font file cannot be loaded.
#pragma once

#include "platform/graph/stroke_font.h"

namespace graph {

const StrokeFont& builtinFont();

}  // namespace graph
