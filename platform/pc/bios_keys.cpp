/*
 * Translates between keys, the words the BIOS stores for them and the names a key script uses. One
 * table, indexed by Key, holds four words a key; biosKeyWord picks one of them by the modifiers.
 * The names come from two places: a short list for the special keys, and the character in the low
 * byte of the table's plain word for letters and digits. keyFromName and keyName read both places
 * in opposite directions, so a name that keyName gives leads back to the same key.
 */
#include "platform/pc/bios_keys.h"

#include <array>
#include <cctype>
#include <string>

namespace pc {

namespace {

// The words int 16h 00h gives for one key: plain, with Shift, Ctrl, Alt; 0 = no word.
struct KeyWords {
    // The high byte is the scan code, the low byte the character; a low byte of 0 marks a key
    // without a character, such as an arrow.
    uint16_t plain, shift, ctrl, alt;
};

// c must be a small letter, since the other characters are reckoned from it in ASCII: 32 less is
// the capital, 96 less the control code. letter(0x10, 'q') gives 1071h, 1051h, 1011h and, with
// Alt, the bare scan code 1000h.
constexpr KeyWords letter(uint8_t scan, char c) {
    const auto s = static_cast<uint16_t>(scan << 8);
    return {static_cast<uint16_t>(s | c), static_cast<uint16_t>(s | (c - 32)),
            static_cast<uint16_t>(s | (c - 96)), s};
}
// Ctrl and Alt come as whole words because they follow no rule: digit2 gives 0332h and 0340h from
// its characters, but 0300h with Ctrl and 7900h with Alt. A 0 there means that the combination
// stores nothing.
constexpr KeyWords symbol(uint8_t scan, char plain, char shifted, uint16_t ctrl, uint16_t alt) {
    const auto s = static_cast<uint16_t>(scan << 8);
    return {static_cast<uint16_t>(s | static_cast<uint8_t>(plain)),
            static_cast<uint16_t>(s | static_cast<uint8_t>(shifted)), ctrl, alt};
}
// Takes four scan codes, as a function key has a different one for each modifier, and leaves the
// character 0: F1 gives 3B00h, 5400h, 5E00h and 6800h.
constexpr KeyWords function(uint8_t plain, uint8_t shift, uint8_t ctrl, uint8_t alt) {
    return {static_cast<uint16_t>(plain << 8), static_cast<uint16_t>(shift << 8),
            static_cast<uint16_t>(ctrl << 8), static_cast<uint16_t>(alt << 8)};
}

// Indexed by Key. Keypad rows hold the Num Lock off words; digits are added below.
constexpr std::array<KeyWords, static_cast<std::size_t>(Key::count)> table = {{
    {0x011B, 0x011B, 0x011B, 0x0100},        // escape
    symbol(0x02, '1', '!', 0, 0x7800),       // digit1
    symbol(0x03, '2', '@', 0x0300, 0x7900),  // digit2
    symbol(0x04, '3', '#', 0, 0x7A00),       // digit3
    symbol(0x05, '4', '$', 0, 0x7B00),       // digit4
    symbol(0x06, '5', '%', 0, 0x7C00),       // digit5
    symbol(0x07, '6', '^', 0x071E, 0x7D00),  // digit6
    symbol(0x08, '7', '&', 0, 0x7E00),       // digit7
    symbol(0x09, '8', '*', 0, 0x7F00),       // digit8
    symbol(0x0A, '9', '(', 0, 0x8000),       // digit9
    symbol(0x0B, '0', ')', 0, 0x8100),       // digit0
    symbol(0x0C, '-', '_', 0x0C1F, 0x8200),  // minus
    symbol(0x0D, '=', '+', 0, 0x8300),       // equals
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},        // backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500},        // tab
    letter(0x10, 'q'),
    letter(0x11, 'w'),
    letter(0x12, 'e'),
    letter(0x13, 'r'),
    letter(0x14, 't'),
    letter(0x15, 'y'),
    letter(0x16, 'u'),
    letter(0x17, 'i'),
    letter(0x18, 'o'),
    letter(0x19, 'p'),
    symbol(0x1A, '[', '{', 0x1A1B, 0x1A00),  // leftBracket
    symbol(0x1B, ']', '}', 0x1B1D, 0x1B00),  // rightBracket
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},        // enter
    letter(0x1E, 'a'),
    letter(0x1F, 's'),
    letter(0x20, 'd'),
    letter(0x21, 'f'),
    letter(0x22, 'g'),
    letter(0x23, 'h'),
    letter(0x24, 'j'),
    letter(0x25, 'k'),
    letter(0x26, 'l'),
    symbol(0x27, ';', ':', 0, 0x2700),        // semicolon
    symbol(0x28, '\'', '"', 0, 0x2800),       // apostrophe
    symbol(0x29, '`', '~', 0, 0x2900),        // grave
    symbol(0x2B, '\\', '|', 0x2B1C, 0x2B00),  // backslash
    letter(0x2C, 'z'),
    letter(0x2D, 'x'),
    letter(0x2E, 'c'),
    letter(0x2F, 'v'),
    letter(0x30, 'b'),
    letter(0x31, 'n'),
    letter(0x32, 'm'),
    symbol(0x33, ',', '<', 0, 0x3300),  // comma
    symbol(0x34, '.', '>', 0, 0x3400),  // period
    symbol(0x35, '/', '?', 0, 0x3500),  // slash
    {0x3920, 0x3920, 0x3920, 0x3920},   // space
    function(0x3B, 0x54, 0x5E, 0x68),
    function(0x3C, 0x55, 0x5F, 0x69),
    function(0x3D, 0x56, 0x60, 0x6A),
    function(0x3E, 0x57, 0x61, 0x6B),
    function(0x3F, 0x58, 0x62, 0x6C),
    function(0x40, 0x59, 0x63, 0x6D),
    function(0x41, 0x5A, 0x64, 0x6E),
    function(0x42, 0x5B, 0x65, 0x6F),
    function(0x43, 0x5C, 0x66, 0x70),
    function(0x44, 0x5D, 0x67, 0x71),
    function(0x85, 0x87, 0x89, 0x8B),
    function(0x86, 0x88, 0x8A, 0x8C),
    {0x4700, 0x4737, 0x7700, 0},       // keypad7 (Home)
    {0x4800, 0x4838, 0x8D00, 0},       // keypad8 (Up)
    {0x4900, 0x4939, 0x8400, 0},       // keypad9 (PgUp)
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00},  // keypadMinus
    {0x4B00, 0x4B34, 0x7300, 0},       // keypad4 (Left)
    {0, 0x4C35, 0x8F00, 0},            // keypad5
    {0x4D00, 0x4D36, 0x7400, 0},       // keypad6 (Right)
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00},  // keypadPlus
    {0x4F00, 0x4F31, 0x7500, 0},       // keypad1 (End)
    {0x5000, 0x5032, 0x9100, 0},       // keypad2 (Down)
    {0x5100, 0x5133, 0x7600, 0},       // keypad3 (PgDn)
    {0x5200, 0x5230, 0x9200, 0},       // keypad0 (Ins)
    {0x5300, 0x532E, 0x9300, 0},       // keypadPeriod (Del)
    {0x1C0D, 0x1C0D, 0x1C0A, 0},       // keypadEnter
    {0x352F, 0x352F, 0, 0},            // keypadSlash
    {0x372A, 0x372A, 0, 0},            // keypadMultiply
    {0x4800, 0x4800, 0x8D00, 0},       // up
    {0x5000, 0x5000, 0x9100, 0},       // down
    {0x4B00, 0x4B00, 0x7300, 0},       // left
    {0x4D00, 0x4D00, 0x7400, 0},       // right
    {0x4700, 0x4700, 0x7700, 0},       // home
    {0x4F00, 0x4F00, 0x7500, 0},       // end
    {0x4900, 0x4900, 0x8400, 0},       // pageUp
    {0x5100, 0x5100, 0x7600, 0},       // pageDown
    {0x5200, 0x5200, 0x9200, 0},       // insert
    {0x5300, 0x5300, 0x9300, 0},       // del
}};

// Rests on the order of the enum: the range from keypad7 to keypadPeriod also holds the keypad's
// minus and plus, which give the same word whatever Num Lock says and so are taken out. The period
// counts as a digit here.
bool isNumberPadDigit(Key key) {
    return key >= Key::keypad7 && key <= Key::keypadPeriod && key != Key::keypadMinus &&
           key != Key::keypadPlus;
}

// Searched by name in keyFromName and by key in keyName. Keep one entry a key: keyName gives the
// first that matches.
struct Named {
    std::string_view name;
    Key key;
};
// The key script's names of the keys that are neither a letter nor a digit, as written.
constexpr Named names[] = {
    {"Up", Key::up},
    {"Down", Key::down},
    {"Left", Key::left},
    {"Right", Key::right},
    {"KP+", Key::keypadPlus},
    {"KP-", Key::keypadMinus},
    {"KP0", Key::keypad0},
    {"KP1", Key::keypad1},
    {"KP2", Key::keypad2},
    {"KP3", Key::keypad3},
    {"KP4", Key::keypad4},
    {"KP5", Key::keypad5},
    {"KP6", Key::keypad6},
    {"KP7", Key::keypad7},
    {"KP8", Key::keypad8},
    {"KP9", Key::keypad9},
    {"Enter", Key::enter},
    {"Space", Key::space},
    {"Esc", Key::escape},
    {"F1", Key::f1},
    {"F2", Key::f2},
    {"F3", Key::f3},
    {"F4", Key::f4},
    {"F5", Key::f5},
    {"F6", Key::f6},
    {"F7", Key::f7},
    {"F8", Key::f8},
    {"F9", Key::f9},
    {"F10", Key::f10},
    {"F11", Key::f11},
    {"F12", Key::f12},
    {"Minus", Key::minus},
    {"Equals", Key::equals},
    {"Tab", Key::tab},
    {"Backspace", Key::backspace},
};

// The casts matter: std::tolower is undefined for a negative char other than EOF, which a byte
// above 7Fh can be.
bool sameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<uint16_t> biosKeyWord(Key key, KeyModifiers modifiers) {
    // Key::count is the table's size, not a key, and would index past its end.
    if (key >= Key::count) {
        return std::nullopt;
    }
    // The table's rows must stand in the order of the enum: a key added to one needs its row at
    // the same place in the other, or the keys after it get their neighbours' words.
    const KeyWords& words = table[static_cast<std::size_t>(key)];
    uint16_t word = words.plain;
    // One modifier decides: Alt before Ctrl before Shift, so Ctrl+Alt+Q gives Alt's 1000h. On the
    // number pad Shift and Num Lock cancel out: keypad7 gives 4737h with either one and 4700h with
    // both or neither.
    if (modifiers.alt) {
        word = words.alt;
    } else if (modifiers.ctrl) {
        word = words.ctrl;
    } else if (isNumberPadDigit(key)) {
        // Shift inverts Num Lock on the number pad.
        word = modifiers.shift != modifiers.numLock ? words.shift : words.plain;
    } else if (modifiers.shift) {
        word = words.shift;
    }
    // No key has 0 as a real word, so it can stand for nothing: keypad5 without Num Lock or Shift
    // ends here.
    if (word == 0) {
        return std::nullopt;
    }
    return word;
}

std::optional<Key> keyFromName(std::string_view name) {
    std::string lower;
    for (char c : name) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // A single character can only be a letter or digit of the main keyboard, as every entry in
    // names is longer. "Q" and "q" both find the row whose plain word is 1071h; "-" finds none,
    // its key being called "Minus". An empty name falls through to the list and matches nothing
    // there.
    if (lower.size() == 1) {
        const char c = lower[0];
        for (std::size_t i = 0; i < table.size(); ++i) {
            const auto key = static_cast<Key>(i);
            // The number pad's digits go by "KP0" to "KP9", so "7" means digit7.
            if (isNumberPadDigit(key)) {
                continue;
            }
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
                if (static_cast<char>(table[i].plain & 0xFF) == c) {
                    return key;
                }
            }
        }
        return std::nullopt;
    }
    for (const Named& n : names) {
        if (sameNoCase(n.name, lower)) {
            return n.key;
        }
    }
    return std::nullopt;
}

std::optional<std::string> keyName(Key key) {
    // The list goes first: it holds the keys whose plain word has no letter or digit to be named
    // by.
    for (const Named& n : names) {
        if (n.key == key) {
            return std::string(n.name);
        }
    }
    if (key < Key::count && !isNumberPadDigit(key)) {
        const char c = static_cast<char>(table[static_cast<std::size_t>(key)].plain & 0xFF);
        // Other characters give no name: comma, for one, is in neither place, and keyFromName
        // would not take "," either.
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
    }
    return std::nullopt;
}

}  // namespace pc
