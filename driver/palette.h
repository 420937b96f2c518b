// The palette of the 3D scene: the 16 base colours, then 63 green levels three times each.
#pragma once

namespace driver {

void loadPalette();

}  // namespace driver
