// The window's chords of the host's actions (host_actions.h), matched against SDL's key
// events: a key by its scancode's name, Ctrl and Alt from the event's modifiers.
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/host/host_actions.h"

namespace host {

class WindowActionKeys {
  public:
    explicit WindowActionKeys(std::span<const HostActionInfo> table = hostActionTable())
        : keys_(KeysIn::window, table) {}
    // The action whose chord the pressed key is (its own press or the host's repeat).
    std::optional<HostAction> press(const SDL_Keysym& key);
    // The held action that the key's release ends.
    std::optional<HostAction> release(const SDL_Keysym& key);

  private:
    ActionKeys keys_;
};

}  // namespace host
