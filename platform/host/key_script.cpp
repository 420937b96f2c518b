#include "platform/host/key_script.h"

#include <charconv>

#include "platform/pc/bios_keys.h"

namespace host {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char a = static_cast<char>(text[i] | 0x20);
        if (a != prefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<When> parseWhen(std::string_view text) {
    if (text.size() < 2 || (text[0] != 'f' && text[0] != 't')) {
        return std::nullopt;
    }
    When when;
    when.kind = text[0] == 'f' ? When::Kind::frame : When::Kind::time;
    const char* first = text.data() + 1;
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(first, last, when.value);
    if (error != std::errc{} || end != last) {
        return std::nullopt;
    }
    return when;
}

KeyScriptParse parseKeyScript(std::string_view script) {
    KeyScriptParse result;
    std::size_t start = 0;
    while (start <= script.size()) {
        std::size_t end = script.find(',', start);
        if (end == std::string_view::npos) {
            end = script.size();
        }
        const std::string_view entry = script.substr(start, end - start);
        start = end + 1;
        if (entry.empty()) {
            if (end == script.size()) {
                break;
            }
            result.error = "empty entry in the key script";
            return result;
        }
        const std::size_t colon = entry.find(':');
        auto when =
            colon == std::string_view::npos ? std::nullopt : parseWhen(entry.substr(0, colon));
        if (!when) {
            result.error =
                "bad key script entry \"" + std::string(entry) + "\": expected fN:KEY or tN:KEY";
            return result;
        }
        std::string_view name = entry.substr(colon + 1);
        pc::KeyModifiers modifiers;
        for (;;) {
            if (startsWithNoCase(name, "shift+")) {
                modifiers.shift = true;
                name.remove_prefix(6);
            } else if (startsWithNoCase(name, "ctrl+")) {
                modifiers.ctrl = true;
                name.remove_prefix(5);
            } else if (startsWithNoCase(name, "alt+")) {
                modifiers.alt = true;
                name.remove_prefix(4);
            } else {
                break;
            }
        }
        const auto key = pc::keyFromName(name);
        const auto word = key ? pc::biosKeyWord(*key, modifiers) : std::nullopt;
        if (!word) {
            result.error =
                "unknown key \"" + std::string(entry.substr(colon + 1)) + "\" in the key script";
            return result;
        }
        result.keys.push_back({*when, *word});
    }
    return result;
}

}  // namespace host
