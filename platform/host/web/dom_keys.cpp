/*
 * Translates a KeyboardEvent.code into a PC key and decides whether the page or the browser acts
 * on that key. The lookup goes by the shape of the code: letters index an array, the digits 1 to 9
 * and the F-keys are counted from the first enumerator of their run, and the rest is found by an
 * exact match in a table. A code that fits nowhere gives no key. No state is kept between calls.
 */
#include "platform/host/web/dom_keys.h"

#include <array>
#include <utility>

namespace host {

namespace {

using pc::Key;

// KeyboardEvent.code values of the keys whose names are not a letter, digit or F-key: the
// keys the window maps too.
constexpr std::array<std::pair<std::string_view, Key>, 43> namedCodes{{
    {"Escape", Key::escape},
    {"Minus", Key::minus},
    {"Equal", Key::equals},
    {"Backspace", Key::backspace},
    {"Tab", Key::tab},
    {"BracketLeft", Key::leftBracket},
    {"BracketRight", Key::rightBracket},
    {"Enter", Key::enter},
    {"Semicolon", Key::semicolon},
    {"Quote", Key::apostrophe},
    {"Backquote", Key::grave},
    {"Backslash", Key::backslash},
    {"Comma", Key::comma},
    {"Period", Key::period},
    {"Slash", Key::slash},
    {"Space", Key::space},
    {"Numpad7", Key::keypad7},
    {"Numpad8", Key::keypad8},
    {"Numpad9", Key::keypad9},
    {"NumpadSubtract", Key::keypadMinus},
    {"Numpad4", Key::keypad4},
    {"Numpad5", Key::keypad5},
    {"Numpad6", Key::keypad6},
    {"NumpadAdd", Key::keypadPlus},
    {"Numpad1", Key::keypad1},
    {"Numpad2", Key::keypad2},
    {"Numpad3", Key::keypad3},
    {"Numpad0", Key::keypad0},
    {"NumpadDecimal", Key::keypadPeriod},
    {"NumpadEnter", Key::keypadEnter},
    {"NumpadDivide", Key::keypadSlash},
    {"NumpadMultiply", Key::keypadMultiply},
    {"ArrowUp", Key::up},
    {"ArrowDown", Key::down},
    {"ArrowLeft", Key::left},
    {"ArrowRight", Key::right},
    {"Home", Key::home},
    {"End", Key::end},
    {"PageUp", Key::pageUp},
    {"PageDown", Key::pageDown},
    {"Insert", Key::insert},
    {"Delete", Key::del},
    {"Digit0", Key::digit0},
}};

// Indexed by the letter's distance from 'A', so the order here must stay alphabetical; the order
// of the letters in Key does not matter.
constexpr std::array<Key, 26> letters{Key::a, Key::b, Key::c, Key::d, Key::e, Key::f, Key::g,
                                      Key::h, Key::i, Key::j, Key::k, Key::l, Key::m, Key::n,
                                      Key::o, Key::p, Key::q, Key::r, Key::s, Key::t, Key::u,
                                      Key::v, Key::w, Key::x, Key::y, Key::z};

}  // namespace

std::optional<pc::Key> pcKeyFromDomCode(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
        return letters[static_cast<std::size_t>(code[3] - 'A')];
    }
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '1' && code[5] <= '9') {
        // Counts on digit1 to digit9 being consecutive in Key: "Digit4" gives digit1 + 3. Digit0
        // is left out of this run and found in namedCodes.
        return static_cast<Key>(static_cast<int>(Key::digit1) + (code[5] - '1'));
    }
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
        int number = 0;
        for (char c : code.substr(1)) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            number = number * 10 + (c - '0');
        }
        // "F10" reads as 10 and gives f1 + 9. "F13" is out of range, and "F05" is refused for its
        // leading zero although it reads as 5.
        if (number >= 1 && number <= 12 && code[1] != '0') {
            return static_cast<Key>(static_cast<int>(Key::f1) + number - 1);
        }
        return std::nullopt;
    }
    for (const auto& [name, key] : namedCodes) {
        if (name == code) {
            return key;
        }
    }
    return std::nullopt;
}

bool keptFromBrowser(pc::Key key, bool ctrl, bool alt, bool meta) {
    // Tested before the modifiers, so these keys stay with the page whatever is held with them:
    // Ctrl+Z is kept, while Ctrl+C goes on to the test below and is left to the browser.
    switch (key) {
        case Key::f8:
        case Key::f10:
        case Key::up:
        case Key::down:
        case Key::left:
        case Key::right:
        case Key::z:
        case Key::x:
        case Key::keypadPlus:
        case Key::keypadMinus:
            return true;
        default:
            break;
    }
    // Escape leaves fullscreen.
    if (ctrl || alt || meta || key == Key::escape) {
        return false;
    }
    // Needs f1 to f12 to be consecutive in Key. F8 and F10 have already returned, so F5 gives
    // false here and a plain letter true.
    const int n = static_cast<int>(key);
    return n < static_cast<int>(Key::f1) || n > static_cast<int>(Key::f12);
}

}  // namespace host
