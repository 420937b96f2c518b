/*
 * Hands SDL's key events to keys_; a release carries no modifiers, so it is matched whatever Ctrl
 * and Alt are by then.
 */
#include "platform/host/sdl/host_keys.h"

namespace host {

std::optional<HostAction> WindowActionKeys::press(const SDL_Keysym& key) {
    return keys_.press(SDL_GetScancodeName(key.scancode), (key.mod & KMOD_CTRL) != 0,
                       (key.mod & KMOD_ALT) != 0);
}

std::optional<HostAction> WindowActionKeys::release(const SDL_Keysym& key) {
    return keys_.release(SDL_GetScancodeName(key.scancode));
}

}  // namespace host
