/*
 * Holds the one table of the emulator's actions and answers every question about them from it. The
 * table is constant and in the enum's order, checked when compiling, so an action's number is its
 * index. ActionKeys walks the rows with a pressed key and its modifiers, and returns the action of
 * the first chord that fits. The only changing state is its list of held actions: press adds to
 * it, and release looks a key up there, not in the table.
 */
#include "platform/host/host_actions.h"

#include <algorithm>

#include "platform/host/enum_table.h"

namespace host {

namespace {

using M = Modifier;

// With Alt, whatever Ctrl does; with Ctrl, Alt up; alone, neither.
constexpr KeyChord alt(std::string_view key) {
    return {key, M::either, M::down};
}
// Alt must be up so that a key with both modifiers fits the Alt chord alone: Ctrl+Alt+F12 is
// fastForward, not faster.
constexpr KeyChord ctrl(std::string_view key) {
    return {key, M::down, M::up};
}
// Both modifiers must be up, which lets F12 serve three rows: alone screenshot, with Ctrl faster,
// with Alt fastForward.
constexpr KeyChord bare(std::string_view key) {
    return {key, M::up, M::up};
}

// In the order the help lists them.
constexpr HostActionInfo actions[] = {
    {.action = HostAction::toggleFullscreen,
     .name = "fullscreen",
     .held = false,
     .keys = "Alt+Enter",
     .effect = "switch between the window and fullscreen",
     .more = " (`--fullscreen` starts there); no mouse cursor in fullscreen",
     // The page's is the browser's own (F11).
     .window = {alt("Return"), alt("Keypad Enter")}},
    {.action = HostAction::screenshot,
     .name = "screenshot",
     .held = false,
     .keys = "F12",
     .effect = "save what the window shows as `taedquen-0001.png`, `taedquen-0002.png`, ... in "
               "the current folder",
     .more = ", at the mode's own resolution, never over an existing file; stderr names the "
             "moment (`f123` in the frame loop: the picture of frame 123, which `--screenshot "
             "f123=FILE` gives headless; and the machine time, exact, as a key script writes "
             "it: `t59431.207/1`)",
     // The browser's F12 is its developer tools.
     .window = {bare("F12")}},
    {.action = HostAction::saveMoment,
     .name = "saveMoment",
     .held = false,
     .keys = "F11",
     .effect = "save the moment the window shows as `taedquen-0001.moment`, "
               "`taedquen-0002.moment`, ... beside the screenshots",
     .more = ", never over an existing file: `--resume FILE` opens it to the same picture "
             "(in the window, paused) with the speed and the sound card it was saved with; "
             "stderr names the moment",
     .window = {bare("F11")}},
    {.action = HostAction::pause,
     .name = "pause",
     .held = false,
     .keys = "Alt+Pause",
     .effect = "pause the whole machine, its clock and its sound; again to go on",
     .more = " (\"paused\" in the title)",
     .window = {alt("Pause")},
     .page = alt("Pause"),
     .pad = PadButton::start,
     .padEffect = "the emulator's pause of the whole machine, as {keys}; again to go on"},
    {.action = HostAction::fastForward,
     .name = "fastForward",
     .held = false,
     .keys = "Alt+F12",
     .effect = "fast-forward, its sound muted; again to go back",
     .more = " (\"fast-forward\" in the title): the machine runs as fast as the host allows, "
             "the title sequence in under a second",
     .window = {alt("F12")},
     .page = alt("F12"),
     .pad = PadButton::rightTrigger,
     .padEffect = "the emulator's fast-forward, as {keys}; again to go back"},
    {.action = HostAction::rewind,
     .name = "rewind",
     .held = true,
     .keys = "Alt+Backspace",
     .effect = "rewind while held: the run's pictures backwards, at twice its speed, its sound "
               "muted; let go, it goes on from the picture shown",
     .more = " (a key typed then starts the run anew from there: `--record-keys` writes the new "
             "keys); the whole run is within reach (keyframes once a second of machine time, "
             "at most 32 MiB: 10 minutes of a flight take 6); not while `--record` or "
             "`--audio-out` record the run or a `--screenshot` is still to come",
     .window = {alt("Backspace")}},
    {.action = HostAction::jumpBack,
     .name = "jumpBack",
     .held = false,
     .keys = "Alt+Left",
     .effect = "jump 5 s of machine time back",
     .more = " (a paused run stays paused there)",
     .window = {alt("Left")}},
    {.action = HostAction::jumpForward,
     .name = "jumpForward",
     .held = false,
     .keys = "Alt+Right",
     .effect = "jump 5 s forward again, up to the newest moment the run has reached",
     .more = "",
     .window = {alt("Right")}},
    {.action = HostAction::slower,
     .name = "slower",
     .held = false,
     .keys = "Ctrl+F11",
     .effect = "speed a step down: 280, 140, 70, 35 frames per second",
     .more = "",
     .window = {ctrl("F11")},
     .page = ctrl("F11")},
    {.action = HostAction::faster,
     .name = "faster",
     .held = false,
     .keys = "Ctrl+F12",
     .effect = "speed a step up: 35, 70, 140, 280 frames per second, max",
     .more = "",
     .window = {ctrl("F12")},
     .page = ctrl("F12")},
};

// The array takes its size from its rows, so an action added to the enum without a row stops the
// build here.
static_assert(std::size(actions) == hostActionCount);
// hostActionInfo indexes by the enum's value; a row out of place would give another action's words
// and keys.
static_assert(inEnumOrder(actions, &HostActionInfo::action));

// For up and down the wish must equal the key's state: up with the modifier not pressed compares
// false to false and fits.
bool matches(Modifier wanted, bool down) {
    return wanted == Modifier::either || (wanted == Modifier::down) == down;
}

// Unused chord slots have an empty key and both modifiers up; without the first test a key that
// has no name would fit one of them.
bool matches(const KeyChord& chord, std::string_view key, bool ctrl, bool alt) {
    return !chord.key.empty() && chord.key == key && matches(chord.ctrl, ctrl) &&
           matches(chord.alt, alt);
}

}  // namespace

// The table lives as long as the program, so spans, references and names taken from it stay valid.
std::span<const HostActionInfo> hostActionTable() {
    return actions;
}

// No range check: action must be a real one, not count.
const HostActionInfo& hostActionInfo(HostAction action) {
    return actions[static_cast<std::size_t>(action)];
}

// The match is exact, capitals included: "fastForward" is found, "fastforward" gives nothing.
std::optional<HostAction> hostActionNamed(std::string_view name) {
    return valueNamed(actions, &HostActionInfo::action, name);
}

// The span points into info, so info must outlive it. It may hold chords with an empty key: the
// window's has two slots even for an action with one chord, the page's always one.
std::span<const KeyChord> chordsOf(const HostActionInfo& info, KeysIn where) {
    if (where == KeysIn::window) {
        return info.window;
    }
    return {&info.page, 1};
}

std::string padHelpText(const HostActionInfo& info) {
    constexpr std::string_view placeholder = "{keys}";
    std::string text(info.padEffect);
    // Only the first placeholder is replaced: pause's "as {keys}; again to go on" becomes "as
    // Alt+Pause; again to go on". Text without one is returned as it is, empty for an action with
    // no pad button.
    if (const auto at = text.find(placeholder); at != std::string::npos) {
        text.replace(at, placeholder.size(), info.keys);
    }
    return text;
}

// The table is viewed, not copied, and held_ keeps names from it, so a table passed in must
// outlive this object.
ActionKeys::ActionKeys(KeysIn where, std::span<const HostActionInfo> table)
    : where_(where), table_(table) {}

// A repeated press returns its action again, for held actions and others alike; telling a repeat
// from a first press is left to the caller.
std::optional<HostAction> ActionKeys::press(std::string_view key, bool ctrl, bool alt) {
    for (const HostActionInfo& info : table_) {
        for (const KeyChord& chord : chordsOf(info, where_)) {
            if (!matches(chord, key, ctrl, alt)) {
                continue;
            }
            // A held key that repeats is entered once. A second entry would outlast the key's
            // release, and a later release of that key would end an action not begun.
            if (info.held && std::find(held_.begin(), held_.end(),
                                       std::pair{chord.key, info.action}) == held_.end()) {
                // Stores the table's name for the key, since the caller's text may be gone by the
                // time of the release.
                held_.emplace_back(chord.key, info.action);
            }
            return info.action;
        }
    }
    return std::nullopt;
}

// Modifiers are not asked for: with Alt+Backspace, letting Alt go first still leaves Backspace's
// release to end the rewind. A key that began no held action gives nothing.
std::optional<HostAction> ActionKeys::release(std::string_view key) {
    const auto at = std::find_if(held_.begin(), held_.end(),
                                 [key](const auto& entry) { return entry.first == key; });
    if (at == held_.end()) {
        return std::nullopt;
    }
    // Copied out first, because erasing the entry makes at invalid.
    const HostAction action = at->second;
    held_.erase(at);
    return action;
}

}  // namespace host
