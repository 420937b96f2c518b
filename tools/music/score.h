// The piece: a dark, driving track in D minor at 128 beats a minute, 44 bars long.
#pragma once

#include <vector>

namespace music {

// The whole mix at the render rate, before the master section.
std::vector<int> renderScore();

}  // namespace music
