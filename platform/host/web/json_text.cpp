/*
 * Builds JSON text by appending, the array form calling the string form for each element; bytes
 * from 0x80 up are copied unchanged, so UTF-8 stays UTF-8.
 */
#include "platform/host/web/json_text.h"

#include <cstdio>

namespace host {

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string jsonStrings(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (const std::string& text : texts) {
        // Only the bracket is there before the first element, so that one gets no comma.
        out += (out.size() > 1 ? "," : "") + jsonString(text);
    }
    return out + "]";
}

}  // namespace host
