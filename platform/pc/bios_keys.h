// The key words that the BIOS puts into its buffer for each key of a PC keyboard, with
// Shift, Ctrl and Alt (scan code set 1 as int 16h functions 00h/01h report it, so the grey
// arrows give the same words as the keypad's with Num Lock off).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// Keys by position, named as on a US PC keyboard.
enum class Key : uint8_t {
    escape,
    digit1,
    digit2,
    digit3,
    digit4,
    digit5,
    digit6,
    digit7,
    digit8,
    digit9,
    digit0,
    minus,
    equals,
    backspace,
    tab,
    q,
    w,
    e,
    r,
    t,
    y,
    u,
    i,
    o,
    p,
    leftBracket,
    rightBracket,
    enter,
    a,
    s,
    d,
    f,
    g,
    h,
    j,
    k,
    l,
    semicolon,
    apostrophe,
    grave,
    backslash,
    z,
    x,
    c,
    v,
    b,
    n,
    m,
    comma,
    period,
    slash,
    space,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    // keypad (Num Lock off unless numLock is given)
    keypad7,
    keypad8,
    keypad9,
    keypadMinus,
    keypad4,
    keypad5,
    keypad6,
    keypadPlus,
    keypad1,
    keypad2,
    keypad3,
    keypad0,
    keypadPeriod,
    keypadEnter,
    keypadSlash,
    keypadMultiply,
    // grey keys of an enhanced keyboard
    up,
    down,
    left,
    right,
    home,
    end,
    pageUp,
    pageDown,
    insert,
    del,
    count
};

struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool numLock = false;
};

// The key word the BIOS stores for key with modifiers, or nothing when the BIOS stores
// none (a combination it ignores).
std::optional<uint16_t> biosKeyWord(Key key, KeyModifiers modifiers);

// Key names of the key script: F1..F12, Up, Down, Left, Right, KP+, KP-, KP0..KP9, Enter,
// Space, Esc, a letter or a digit (case-insensitive).
std::optional<Key> keyFromName(std::string_view name);
// The name keyFromName knows the key by (letters in capitals), or nothing.
std::optional<std::string> keyName(Key key);

}  // namespace pc
