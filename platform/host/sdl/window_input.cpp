/*
 * Drains SDL's event queue and sorts what it finds for the window. Key and pad input goes into the
 * ordered input as it is met, while next() hands back what the window must act on or know of: a
 * close, a loss, a redraw, an action or a key press. A key is tried as an action first, then as
 * Pause, then as a PC key.
 */
#include "platform/host/sdl/window_input.h"

#include "platform/host/sdl/display_loss.h"
#include "platform/host/sdl/sdl_keys.h"

namespace host {

namespace {

bool needsRedraw(uint8_t windowEvent) {
    switch (windowEvent) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            return true;
        default:
            return false;  // moves, focus, the pointer: the picture stays as it is
    }
}

}  // namespace

// Events with nothing to report are consumed on the way, so an empty result means the queue has
// run dry. The caller repeats the call until then.
std::optional<WindowEvent> WindowInput::next() {
    using Kind = WindowEvent::Kind;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        std::optional<WindowEvent> happened;
        if (isWindowDestruction(event)) {
            happened = WindowEvent{Kind::destroyed};
        } else if (event.type == SDL_QUIT) {
            happened = WindowEvent{Kind::closed};
        } else if (event.type == SDL_KEYDOWN) {
            happened = keyDown(event.key);
        } else if (event.type == SDL_KEYUP) {
            happened = keyUp(event.key);
        } else if (gamepads_.handle(event)) {
            // The pad's controls are already held by now; the press is reported besides, so that
            // it can end the wait after the program's end.
            if (SdlGamepads::isButtonPress(event)) {
                happened = WindowEvent{Kind::keyPress};
            }
        } else if (event.type == SDL_WINDOWEVENT && needsRedraw(event.window.event)) {
            happened = WindowEvent{Kind::redraw};
        }
        if (happened) {
            return happened;
        }
    }
    return std::nullopt;
}

std::optional<WindowEvent> WindowInput::keyDown(const SDL_KeyboardEvent& key) {
    using Kind = WindowEvent::Kind;
    if (const auto action = actionKeys_.press(key.keysym)) {
        // A repeat of an action key is swallowed here and does not fall through to be typed.
        if (key.repeat != 0) {
            return std::nullopt;
        }
        return WindowEvent{Kind::action, {*action, true}};
    }
    if (key.keysym.scancode == SDL_SCANCODE_PAUSE) {
        // The PC's Pause key (Ctrl+Pause is Break, not a pause).
        if (key.repeat == 0 && (key.keysym.mod & KMOD_CTRL) == 0) {
            keys_.typeKey(pc::KeyStroke::pauseKey());
        }
        // No key press is reported for Pause, so it does not end that wait.
        return std::nullopt;
    }
    const auto pcKey = pcKeyFromScancode(key.keysym.scancode);
    // The host's own repeats are not typed: the PC's typematic repeats the key.
    if (!pcKey || key.repeat != 0) {
        return std::nullopt;
    }
    const SDL_Keymod mod = SDL_GetModState();
    const pc::KeyModifiers modifiers{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0,
                                     (mod & KMOD_ALT) != 0, (mod & KMOD_NUM) != 0};
    // A key without a BIOS word in these modifiers queues nothing, yet is still reported as a
    // press below.
    if (auto word = pc::biosKeyWord(*pcKey, modifiers)) {
        keys_.pressKey(*pcKey, pc::KeyStroke::word(*word));
    }
    return WindowEvent{Kind::keyPress};
}

std::optional<WindowEvent> WindowInput::keyUp(const SDL_KeyboardEvent& key) {
    if (const auto action = actionKeys_.release(key.keysym)) {
        return WindowEvent{WindowEvent::Kind::action, {*action, false}};
    }
    if (const auto pcKey = pcKeyFromScancode(key.keysym.scancode)) {
        // Released whatever the modifiers are now, so letting go of Shift before the key does not
        // leave it repeating.
        keys_.releaseKey(*pcKey);
    }
    return std::nullopt;
}

}  // namespace host
