/*
 * Keeps the window's own keys and their help texts as one constant table and hands it out as a
 * read-only span. The table has static storage, so the span and the texts in it stay valid for the
 * whole run.
 */
#include "platform/host/host_key_table.h"

namespace host {

namespace {

// The third text is joined straight onto the second, so it brings its own leading space or comma,
// or is empty as for the two speed keys.
constexpr HostKeyEntry table[] = {
    {HostKey::toggleFullscreen, "Alt+Enter", "switch between the window and fullscreen",
     " (`--fullscreen` starts there); no mouse cursor in fullscreen"},
    {HostKey::screenshot, "F12",
     "save what the window shows as `taedquen-0001.png`, `taedquen-0002.png`, ... in the "
     "current folder",
     ", at the mode's own resolution, never over an existing file; stderr names the moment "
     "(`f123` in the frame loop: the picture of frame 123, which `--screenshot f123=FILE` "
     "gives headless; and the machine time, exact, as a key script writes it: `t59431.207/1`)"},
    {HostKey::pause, "Alt+Pause",
     "pause the whole machine, its clock and its sound; again to go on",
     " (\"paused\" in the title)"},
    {HostKey::fastForward, "Alt+F12", "fast-forward, its sound muted; again to go back",
     " (\"fast-forward\" in the title): the machine runs as fast as the host allows, the title "
     "sequence in under a second"},
    {HostKey::slower, "Ctrl+F11", "speed a step down: 280, 140, 70, 35 frames per second", ""},
    {HostKey::faster, "Ctrl+F12", "speed a step up: 35, 70, 140, 280 frames per second, max", ""},
};

}  // namespace

std::span<const HostKeyEntry> hostKeyTable() {
    return table;
}

}  // namespace host
