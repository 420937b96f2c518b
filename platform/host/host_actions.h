// The emulator's own controls, each once: what it does (the help's words), the name the page
// calls it by, its key chord in the window and in the page, its gamepad button, and whether
// it acts once a press or for as long as it is held. The window matches SDL's key events
// against the window's chords (sdl/host_keys.h), the page its KeyboardEvents against the
// page's (web/web_page.cpp), the gamepads' bindings and --help, the manual page and the
// documents list them from here. A new action is a row here and its effect
// (apply_host_action.cpp, or the window's own).
//
// Every other key goes to the BIOS buffer. No chord is F8 or F10 with or without a modifier,
// which the demo reads; F11 and F12 are keys the demo never reads. The page's chords are the
// window's where the browser lets them through.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/pad_buttons.h"

namespace host {

enum class HostAction : uint8_t {
    toggleFullscreen,  // the window's own
    screenshot,        // the window's own
    saveMoment,        // the window's own: the moment shown, as a file
    pause,             // the whole machine stops, and goes on
    fastForward,       // as fast as the host allows, and back
    rewind,            // held: back through the run, and on from the moment shown
    jumpBack,          // the moment 5 s of machine time before
    jumpForward,       // 5 s after, up to the newest the run has reached
    slower,            // the machine's speed a step down
    faster,            // a step up
    count
};
constexpr std::size_t hostActionCount = static_cast<std::size_t>(HostAction::count);
using HostActionSet = std::bitset<hostActionCount>;

// A modifier a chord wants down, up, or either way. Only Ctrl and Alt count; Shift, the
// system keys and the lock keys never change what a key does here.
enum class Modifier : uint8_t { up, down, either };

struct KeyChord {
    std::string_view key;  // the frontend's name of the key; none where empty
    Modifier ctrl = Modifier::up;
    Modifier alt = Modifier::up;
};

// Where a chord is pressed: in the window, a key is named as SDL names its scancode
// (SDL_GetScancodeName: "Return", "Keypad Enter", "F12"); in the page, by KeyboardEvent.code
// ("Enter", "NumpadEnter", "F12"). Both name the key's place, not its letter.
enum class KeysIn : uint8_t { window, page };

struct HostActionInfo {
    HostAction action;
    std::string_view name;  // the page calls it by this name: "pause", "fastForward"
    bool held;              // acts from its press to its release; otherwise once a press
    std::string_view keys;  // the window's chord as the help writes it: "Alt+Pause"
    std::string_view effect;
    std::string_view more;  // said after the effect where there is room (the manual page)
    std::array<KeyChord, 2> window{};  // a key and its twin (the keypad's Enter), or one
    KeyChord page{};
    std::optional<PadButton> pad{};
    std::string_view padEffect{};  // the gamepad's help; {keys} stands for the window's chord
};
std::span<const HostActionInfo> hostActionTable();
const HostActionInfo& hostActionInfo(HostAction action);
std::optional<HostAction> hostActionNamed(std::string_view name);
// The action's chords in the frontend (those with an empty key are none).
std::span<const KeyChord> chordsOf(const HostActionInfo& info, KeysIn where);
// The gamepad's help for the action ("the emulator's pause ..., as Alt+Pause; ...").
std::string padHelpText(const HostActionInfo& info);

// An action begun (a press) or, for a held one, ended (its release).
struct ActionInput {
    HostAction action;
    bool down = true;
    bool operator==(const ActionInput&) const = default;
};

// A frontend's keys as actions, by the table's chords for it. A chord's key is the
// frontend's, not the program's, also while it repeats; a held action ends when its key is
// let go, with its modifiers or without.
class ActionKeys {
  public:
    explicit ActionKeys(KeysIn where, std::span<const HostActionInfo> table = hostActionTable());
    // The action whose chord the key with these modifiers is.
    std::optional<HostAction> press(std::string_view key, bool ctrl, bool alt);
    // The held action the key's release ends.
    std::optional<HostAction> release(std::string_view key);

  private:
    KeysIn where_;
    std::span<const HostActionInfo> table_;
    std::vector<std::pair<std::string_view, HostAction>> held_;  // the table's key names
};

}  // namespace host
