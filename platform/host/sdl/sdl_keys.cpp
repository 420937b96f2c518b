/*
 * Turns a key position reported by SDL into the PC key that the BIOS key tables work with. Runs of
 * neighbouring scancodes are mapped by offset, the rest one by one in a switch. The window's event
 * pump passes the result on with the modifier state to pc::biosKeyWord, while the wait at the end
 * only asks whether there is a key at all.
 */
#include "platform/host/sdl/sdl_keys.h"

namespace host {

// Works by position, not by the character printed on the key: on a German keyboard the key
// labelled Z sits where SDL counts Y, so it gives Key::y. Holds no state, and leaves Shift, Ctrl,
// Alt and Num Lock to the caller.
std::optional<pc::Key> pcKeyFromScancode(SDL_Scancode scancode) {
    using pc::Key;
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        // In alphabetical order like SDL's scancodes, so C, two after A, picks entry 2. The table
        // spares pc::Key from having to number its letters in a row.
        static constexpr Key letters[] = {Key::a, Key::b, Key::c, Key::d, Key::e, Key::f, Key::g,
                                          Key::h, Key::i, Key::j, Key::k, Key::l, Key::m, Key::n,
                                          Key::o, Key::p, Key::q, Key::r, Key::s, Key::t, Key::u,
                                          Key::v, Key::w, Key::x, Key::y, Key::z};
        return letters[scancode - SDL_SCANCODE_A];
    }
    // SDL puts 0 after 9, as on the keyboard's top row, so 0 is offset 9 from digit1. The cast is
    // unchecked: pc::Key must keep its digits consecutive in this same order.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
        return static_cast<Key>(static_cast<int>(Key::digit1) + (scancode - SDL_SCANCODE_1));
    }
    // Needs f1 to f12 consecutive in pc::Key: F11 is f1 plus 10.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return static_cast<Key>(static_cast<int>(Key::f1) + (scancode - SDL_SCANCODE_F1));
    }
    switch (scancode) {
        case SDL_SCANCODE_ESCAPE:
            return Key::escape;
        case SDL_SCANCODE_MINUS:
            return Key::minus;
        case SDL_SCANCODE_EQUALS:
            return Key::equals;
        case SDL_SCANCODE_BACKSPACE:
            return Key::backspace;
        case SDL_SCANCODE_TAB:
            return Key::tab;
        case SDL_SCANCODE_LEFTBRACKET:
            return Key::leftBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return Key::rightBracket;
        case SDL_SCANCODE_RETURN:
            return Key::enter;
        case SDL_SCANCODE_SEMICOLON:
            return Key::semicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return Key::apostrophe;
        case SDL_SCANCODE_GRAVE:
            return Key::grave;
        case SDL_SCANCODE_BACKSLASH:
            return Key::backslash;
        case SDL_SCANCODE_COMMA:
            return Key::comma;
        case SDL_SCANCODE_PERIOD:
            return Key::period;
        case SDL_SCANCODE_SLASH:
            return Key::slash;
        case SDL_SCANCODE_SPACE:
            return Key::space;
        // The keypad keeps keys of its own, apart from Home, the arrows and the digit row; Num
        // Lock plays no part here.
        case SDL_SCANCODE_KP_7:
            return Key::keypad7;
        case SDL_SCANCODE_KP_8:
            return Key::keypad8;
        case SDL_SCANCODE_KP_9:
            return Key::keypad9;
        case SDL_SCANCODE_KP_MINUS:
            return Key::keypadMinus;
        case SDL_SCANCODE_KP_4:
            return Key::keypad4;
        case SDL_SCANCODE_KP_5:
            return Key::keypad5;
        case SDL_SCANCODE_KP_6:
            return Key::keypad6;
        case SDL_SCANCODE_KP_PLUS:
            return Key::keypadPlus;
        case SDL_SCANCODE_KP_1:
            return Key::keypad1;
        case SDL_SCANCODE_KP_2:
            return Key::keypad2;
        case SDL_SCANCODE_KP_3:
            return Key::keypad3;
        case SDL_SCANCODE_KP_0:
            return Key::keypad0;
        case SDL_SCANCODE_KP_PERIOD:
            return Key::keypadPeriod;
        case SDL_SCANCODE_KP_ENTER:
            return Key::keypadEnter;
        case SDL_SCANCODE_KP_DIVIDE:
            return Key::keypadSlash;
        case SDL_SCANCODE_KP_MULTIPLY:
            return Key::keypadMultiply;
        case SDL_SCANCODE_UP:
            return Key::up;
        case SDL_SCANCODE_DOWN:
            return Key::down;
        case SDL_SCANCODE_LEFT:
            return Key::left;
        case SDL_SCANCODE_RIGHT:
            return Key::right;
        case SDL_SCANCODE_HOME:
            return Key::home;
        case SDL_SCANCODE_END:
            return Key::end;
        case SDL_SCANCODE_PAGEUP:
            return Key::pageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return Key::pageDown;
        case SDL_SCANCODE_INSERT:
            return Key::insert;
        case SDL_SCANCODE_DELETE:
            return Key::del;
        // Shift or Ctrl alone and Pause end here. waitForKeyOrClose relies on the empty result so
        // that pressing a mere modifier does not end the wait.
        default:
            return std::nullopt;
    }
}

}  // namespace host
