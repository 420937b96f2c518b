/*
 * Copies text into quotes from the front, one character at a time. Printable ASCII and valid UTF-8
 * sequences pass unchanged, as utf8Length decides for the latter, and every other byte becomes an
 * escape.
 */
#include "platform/host/quoted_input.h"

#include <cstdint>
#include <cstdio>

namespace host {

namespace {

// The length of the UTF-8 sequence that starts text, or 0 when it is none (or encodes a
// C1 control, which some terminals obey like an escape sequence).
std::size_t utf8Length(std::string_view text) {
    // text must not be empty.
    const auto lead = static_cast<uint8_t>(text[0]);
    std::size_t length = 0;
    uint32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        lowest = 0xA0;  // U+0080..U+009F are the C1 controls
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    // The mask keeps the lead byte's payload, 0x1F for two bytes: C3 A9 gives 3, then 3 << 6 |
    // 0x29 = 0xE9.
    uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        code = code << 6 | (next & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // lowest rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
    return code < lowest || code > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

std::string quotedInput(std::string_view text, std::size_t maxCharacters) {
    std::string out = "\"";
    std::size_t shown = 0;
    while (!text.empty()) {
        // Tested only while text remains, so text of exactly maxCharacters gets no dots.
        if (shown == maxCharacters) {
            out += "...";
            break;
        }
        const auto byte = static_cast<uint8_t>(text[0]);
        std::size_t taken = 1;
        if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
        } else if (byte == '\t' || byte == '\n' || byte == '\r') {
            out += byte == '\t' ? "\\t" : byte == '\n' ? "\\n" : "\\r";
        } else if (const std::size_t length = byte >= 0x80 ? utf8Length(text) : 0; length > 0) {
            out.append(text.substr(0, length));
            taken = length;
        } else {
            // An escape such as \x1B takes five bytes with its terminator. Only one byte is
            // consumed, so decoding resumes at the next, and the whole escape counts as one
            // character.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        }
        text.remove_prefix(taken);
        ++shown;
    }
    return out + "\"";
}

}  // namespace host
