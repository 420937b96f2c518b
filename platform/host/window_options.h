// What the launcher asks of the window: its first size, fullscreen, how to scale.
#pragma once

#include <optional>

#include "platform/host/display_scaling.h"

namespace host {

struct WindowOptions {
    Scaling scaling = Scaling::automatic;
    std::optional<PixelSize> size;  // the inside of the window; nothing: fit the desktop
    bool fullscreen = false;
};

}  // namespace host
