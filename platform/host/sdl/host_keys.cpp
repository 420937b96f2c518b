/*
 * Maps a key press with its modifiers to one of the window's own actions, or to none.
 */
#include "platform/host/sdl/host_keys.h"

namespace host {

HostKey hostKeyFor(SDL_Scancode scancode, uint16_t modifiers) {
    const bool alt = (modifiers & KMOD_ALT) != 0;
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    if (scancode == SDL_SCANCODE_F12) {
        // Alt is tested first, so Ctrl+Alt+F12 is fast-forward, while Ctrl+Alt+F11 is no host key
        // at all. Shift plays no part.
        if (alt) {
            return HostKey::fastForward;
        }
        return ctrl ? HostKey::faster : HostKey::screenshot;
    }
    if (scancode == SDL_SCANCODE_F11 && ctrl && !alt) {
        return HostKey::slower;
    }
    if (scancode == SDL_SCANCODE_PAUSE && alt) {
        return HostKey::pause;
    }
    if (alt && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER)) {
        return HostKey::toggleFullscreen;
    }
    return HostKey::none;
}

}  // namespace host
