#include "platform/host/sdl/host_keys.h"

namespace host {

HostKey hostKeyFor(SDL_Scancode scancode, uint16_t modifiers) {
    if (scancode == SDL_SCANCODE_F12) {
        return HostKey::screenshot;
    }
    const bool alt = (modifiers & KMOD_ALT) != 0;
    if (alt && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER)) {
        return HostKey::toggleFullscreen;
    }
    return HostKey::none;
}

}  // namespace host
