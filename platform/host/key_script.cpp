/*
 * Turns key script text into timed entries and writes such entries back as text. Reading goes from
 * lines to comma-separated entries, and each entry is split into its moment and its key; the first
 * bad entry ends the parse with a message. Writing picks spellings that the reading side accepts,
 * so the two halves must change together. Nothing is kept between calls.
 */
#include "platform/host/key_script.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/host/quoted_input.h"
#include "platform/pc/bios_keys.h"

namespace host {

namespace {

// Only text is folded to lower case, so prefix must be given in lower case. The '+' in a prefix
// already has bit 0x20 set and still matches.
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

// Reads from left to right, with end marking the first character not yet used; whatever is left
// over at the end is refused. For t1000.734512/2, whole is 1000, fractionNs 734512 and ordinal 2,
// which gives 1,000,734,512 ns. A refusal fills why only if the caller passed one.
std::optional<When> parseWhen(std::string_view text, std::string* why) {
    auto refuse = [&](std::string reason) -> std::optional<When> {
        if (why != nullptr) {
            *why = std::move(reason);
        }
        return std::nullopt;
    };
    const std::string quoted = quotedInput(text);
    if (text.size() < 2 || (text[0] != 'f' && text[0] != 't')) {
        return refuse(quoted + " is not fN or tN");
    }
    const bool isTime = text[0] == 't';
    const char* at = text.data() + 1;
    const char* last = text.data() + text.size();
    uint64_t whole = 0;
    auto [end, error] = std::from_chars(at, last, whole);
    const std::string form = isTime ? "fN or tN (tMS or tMS.FRACTION, then /ORDINAL or not)"
                                    : "fN or tN with N a whole number";
    // Bounding whole here keeps the multiplication by nsPerMs below from overflowing.
    if (error == std::errc::result_out_of_range ||
        (error == std::errc{} && isTime && whole > When::maxTimeMs)) {
        return refuse(isTime ? quoted + " is beyond the machine's clock (at most t" +
                                   std::to_string(When::maxTimeMs) + ", about 292 years)"
                             : quoted + " is beyond the frame counter");
    }
    // No digit follows the letter, as in "fx" or "t-1": from_chars takes no sign for an unsigned
    // number.
    if (error != std::errc{}) {
        return refuse(quoted + " is not " + form);
    }
    if (!isTime) {
        if (end != last) {
            return refuse(quoted + " is not " + form);
        }
        return When::frame(whole);
    }
    // The fraction of a millisecond, to the nanosecond.
    uint64_t fractionNs = 0;
    if (end != last && *end == '.') {
        const char* digits = ++end;
        // Each digit is worth a tenth of the one before: .25 adds 200,000 and then 50,000 ns.
        // After six digits scale is 1, so a seventh is refused even if it is a zero.
        uint64_t scale = pc::nsPerMs;
        while (end != last && *end >= '0' && *end <= '9') {
            if (scale == 1) {
                return refuse(quoted + " is finer than a nanosecond (at most six decimals)");
            }
            scale /= 10;
            fractionNs += static_cast<uint64_t>(*end - '0') * scale;
            ++end;
        }
        // A point needs at least one digit after it, so "t5." is refused.
        if (end == digits) {
            return refuse(quoted + " is not " + form);
        }
    }
    const uint64_t ns = whole * pc::nsPerMs + fractionNs;
    // A whole part equal to maxTimeMs passed the check above, but its fraction can still carry the
    // sum past the clock's end.
    if (ns > static_cast<uint64_t>(pc::never)) {
        return refuse(quoted + " is beyond the machine's clock");
    }
    uint32_t ordinal = 0;
    if (end != last && *end == '/') {
        auto [ordinalEnd, ordinalError] = std::from_chars(end + 1, last, ordinal);
        if (ordinalError != std::errc{} || ordinalEnd == end + 1) {
            return refuse(quoted + " is not " + form);
        }
        end = ordinalEnd;
    }
    if (end != last) {
        return refuse(quoted + " is not " + form);
    }
    return When::time({static_cast<pc::TimeNs>(ns), ordinal});
}

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Takes exactly 0x and four hex digits, so the value always fits 16 bits. Anything shorter or
// longer gives nothing, and the caller then tries the text as a key name.
std::optional<uint16_t> parseHexWord(std::string_view text) {
    if (text.size() != 6 || text[0] != '0' || (text[1] | 0x20) != 'x') {
        return std::nullopt;
    }
    uint16_t word = 0;
    auto [end, error] = std::from_chars(text.data() + 2, text.data() + text.size(), word, 16);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return word;
}

// One WHEN:KEY entry, or an error message.
std::string parseEntry(std::string_view entry, KeyScriptParse& result) {
    // The split is at the first colon. Without one, parseWhen is not called and the general text
    // in why stands. An empty return means that one entry was added to result.
    const std::size_t colon = entry.find(':');
    std::string why = "expected fN:KEY or tN:KEY";
    auto when =
        colon == std::string_view::npos ? std::nullopt : parseWhen(entry.substr(0, colon), &why);
    if (!when) {
        return "bad key script entry " + quotedInput(entry) + ": " + why;
    }
    const std::string_view keyText = entry.substr(colon + 1);
    // The length check makes this a match of the whole word, so a longer name that begins the same
    // way goes on to the key lookup.
    if (startsWithNoCase(keyText, "pause") && keyText.size() == 5) {
        result.keys.push_back({*when, 0, true});
        return {};
    }
    if (startsWithNoCase(keyText, "end") && keyText.size() == 3) {
        result.keys.push_back({*when, 0, false, true});
        return {};
    }
    if (auto word = parseHexWord(keyText)) {
        result.keys.push_back({*when, *word});
        return {};
    }
    std::string_view name = keyText;
    pc::KeyModifiers modifiers;
    // Modifiers may come in any order and add up: Ctrl+Shift+ sets both before the rest is looked
    // up as a name.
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
    // A known key can still have no BIOS word with these modifiers; that ends in the same error as
    // an unknown name.
    const auto word = key ? pc::biosKeyWord(*key, modifiers) : std::nullopt;
    if (!word) {
        return "unknown key " + quotedInput(keyText) + " in the key script";
    }
    result.keys.push_back({*when, *word});
    return {};
}

}  // namespace

// On an error the entries read before it stay in keys, so a caller has to look at error first.
KeyScriptParse parseKeyScript(std::string_view script) {
    KeyScriptParse result;
    std::size_t lineStart = 0;
    while (lineStart < script.size()) {
        // A CR LF pair gives an extra empty line between its two characters, which adds no entry.
        std::size_t lineEnd = script.find_first_of("\r\n", lineStart);
        if (lineEnd == std::string_view::npos) {
            lineEnd = script.size();
        }
        std::string_view line = script.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        // With no '#', find gives npos and substr keeps the whole line. The comment goes before
        // the split, so commas inside it do not count.
        line = line.substr(0, line.find('#'));
        std::size_t start = 0;
        while (start < line.size()) {
            std::size_t end = line.find(',', start);
            if (end == std::string_view::npos) {
                end = line.size();
            }
            const std::string_view entry = trimmed(line.substr(start, end - start));
            start = end + 1;
            // In "f1:end,,f2:end" the empty piece ends before the line does and is an error, as is
            // a comma at the start of a line.
            if (entry.empty()) {
                // Blank lines and a comma at the end of a line are fine.
                if (end == line.size()) {
                    break;
                }
                result.error = "empty entry in the key script";
                return result;
            }
            if (std::string error = parseEntry(entry, result); !error.empty()) {
                result.error = std::move(error);
                return result;
            }
        }
    }
    return result;
}

// Where the file cannot be opened, script keeps its old content; after that it is replaced.
bool readKeyFile(const std::filesystem::path& file, std::string& script, std::string& error) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"),
                                                             std::fclose);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    script.clear();
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, in.get())) > 0) {
        // Checked before the append, so script never grows past the limit; a file of exactly
        // maxKeyFileBytes is accepted.
        if (script.size() + got > maxKeyFileBytes) {
            error =
                "larger than a key file can be (" + std::to_string(maxKeyFileBytes >> 20) + " MiB)";
            script.clear();
            return false;
        }
        script.append(chunk, got);
    }
    // fread gives 0 both at the end of the file and on a failure; only ferror tells them apart.
    if (std::ferror(in.get()) != 0) {
        error = std::string("cannot read it: ") + std::strerror(errno);
        return false;
    }
    return true;
}

std::string whenText(const When& when) {
    if (when.kind == When::Kind::frame) {
        return "f" + std::to_string(when.value);
    }
    std::string text = "t" + std::to_string(when.value / pc::nsPerMs);
    if (const uint64_t fraction = when.value % pc::nsPerMs; fraction != 0) {
        // Holds the point, six digits and the terminator exactly. The padding keeps leading zeros:
        // 1,000 ns becomes .001000 and is cut to .001. The loop below stops because the fraction
        // is not zero.
        char digits[8];
        std::snprintf(digits, sizeof digits, ".%06llu", static_cast<unsigned long long>(fraction));
        std::string_view shown(digits);
        while (shown.back() == '0') {
            shown.remove_suffix(1);
        }
        text += shown;
    }
    // parseWhen takes a missing ordinal as 0, so leaving it out loses nothing.
    if (when.ordinal != 0) {
        text += "/" + std::to_string(when.ordinal);
    }
    return text;
}

std::string keyScriptEnd(const When& when) {
    return whenText(when) + ":end";
}

std::string keyScriptEntry(const When& when, uint16_t keyWord) {
    const std::string entry = whenText(when) + ":";
    struct Modifiers {
        std::string_view prefix;
        pc::KeyModifiers modifiers;
    };
    // The plain key is tried first, so a word that needs no modifier is written without one.
    // Combinations of modifiers are not tried; a word only they give is written in hex.
    static constexpr Modifiers tried[] = {
        {"", {}},
        {"Shift+", {true, false, false, false}},
        {"Ctrl+", {false, true, false, false}},
        {"Alt+", {false, false, true, false}},
    };
    // The grey arrows before the keypad keys that give the same words.
    std::vector<pc::Key> keys = {pc::Key::up, pc::Key::down, pc::Key::left, pc::Key::right};
    // This adds the arrows a second time, which is harmless because the first match wins.
    for (int k = 0; k < static_cast<int>(pc::Key::count); ++k) {
        keys.push_back(static_cast<pc::Key>(k));
    }
    for (const Modifiers& m : tried) {
        for (const pc::Key key : keys) {
            const auto name = pc::keyName(key);
            // The name must also read back as this very key, so that parsing the entry gives the
            // same word again.
            if (name && pc::biosKeyWord(key, m.modifiers) == keyWord &&
                pc::keyFromName(*name) == key) {
                return entry + std::string(m.prefix) + *name;
            }
        }
    }
    char hex[8];
    // Padded to four digits because parseHexWord accepts no other length.
    std::snprintf(hex, sizeof hex, "0x%04X", keyWord);
    return entry + hex;
}

}  // namespace host
