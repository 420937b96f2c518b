// SDL scancodes (key positions) to the PC keys the BIOS knows.
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/pc/bios_keys.h"

namespace host {

std::optional<pc::Key> pcKeyFromScancode(SDL_Scancode scancode);

}  // namespace host
