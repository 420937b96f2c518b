// The window's own keys (host_key_table.h) as SDL's key events give them.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/host/host_key_table.h"

namespace host {

HostKey hostKeyFor(SDL_Scancode scancode, uint16_t modifiers);

}  // namespace host
