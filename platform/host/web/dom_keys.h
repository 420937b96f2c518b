// Browser keys to PC keys: KeyboardEvent.code names a key by its position (as SDL
// scancodes do), so a layout other than US still gives the PC key at that place.
#pragma once

#include <optional>
#include <string_view>

#include "platform/pc/bios_keys.h"

namespace host {

std::optional<pc::Key> pcKeyFromDomCode(std::string_view code);

// Whether the page takes a key from the browser (its default action is prevented): the
// demo's own keys always; other keys that reach the machine unless they are browser
// shortcuts (with Ctrl, Alt or Meta, a function key the demo does not read, Escape).
bool keptFromBrowser(pc::Key key, bool ctrl, bool alt, bool meta);

}  // namespace host
