/*
 * Turns a saved moment into text and back. momentText writes the header, the field lines and then
 * the inputs; parseMoment takes the text line by line, stops at the first bad line with its
 * number, then asks for the fields that may not be left out and sorts the inputs. The helpers come
 * in pairs, speedText with parseSpeedText and escapedPath with unescapedPath, so a change to one
 * side's form needs the same change on the other.
 */
#include "platform/host/moment_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/quoted_input.h"
#include "platform/pc/sound_devices.h"

namespace host {

namespace {

constexpr std::string_view header = "# taedquen moment";
constexpr std::string_view field = "#:";

// Fifteen digits keep plain speeds short, 0.1 as "0.1"; when they do not read back as the same
// double, seventeen do, so a replay starts from the exact speed. Zero, the value for no limit,
// becomes "max".
std::string speedText(double framesPerSecond) {
    if (framesPerSecond <= 0) {
        return "max";
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", framesPerSecond);
    if (std::strtod(text, nullptr) != framesPerSecond) {
        std::snprintf(text, sizeof text, "%.17g", framesPerSecond);
    }
    return text;
}

std::optional<double> parseSpeedText(const std::string& text) {
    if (text == "max") {
        return 0.0;
    }
    // strtod alone would also take "inf", "nan", "0x10", a sign or leading blanks; the allowed
    // characters and the first one shut these out.
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos ||
        !(std::isdigit(static_cast<unsigned char>(text[0])) != 0 || text[0] == '.')) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod stops early on "1.2.3", after "1.2", so its end must be the text's end. Zero is
    // refused, as no limit is written "max" alone.
    if (end != text.c_str() + text.size() || !(value > 0) || value > 1e6) {
        return std::nullopt;
    }
    return value;
}

// A DOS path as one word of the line: its bytes outside printable ASCII, a blank and '%'
// as %XX.
std::string escapedPath(std::string_view path) {
    std::string out;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // '%' is escaped too, or a path holding "%41" would come back with an "A"; a blank would
        // split the path into two words. "C:\MY FILE" becomes "C:\MY%20FILE".
        if (byte <= 0x20 || byte >= 0x7F || c == '%') {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> unescapedPath(std::string_view word) {
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            out += word[i];
            continue;
        }
        unsigned value = 0;
        // Both hex digits must be there and both be read: "%4" is too short, and "%4G" stops after
        // the 4.
        if (i + 3 > word.size() ||
            std::from_chars(word.data() + i + 1, word.data() + i + 3, value, 16).ptr !=
                word.data() + i + 3) {
            return std::nullopt;
        }
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

// Splits at runs of blanks and tabs, giving no empty words. The words are views into the line,
// good only while the text behind it lives.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
            ++at;
        }
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') {
            ++at;
        }
        if (at > start) {
            out.push_back(line.substr(start, at - start));
        }
    }
    return out;
}

// A stamp of the moment's own: a machine time with its service point, exact.
std::optional<pc::InputStamp> parseStamp(std::string_view text, std::string& why) {
    const auto when = parseWhen(text, &why);
    if (!when) {
        return std::nullopt;
    }
    // parseWhen also takes frames, so f3000 is read without error there and has to be refused
    // here.
    if (when->kind != When::Kind::time) {
        why = quotedInput(text) + " is no machine time (tMS.FRACTION/ORDINAL)";
        return std::nullopt;
    }
    return when->stamp();
}

}  // namespace

std::string momentText(const SavedMoment& m) {
    std::string text(header);
    text += ": open with --resume FILE (--keys @FILE replays its keys alone)\n";
    text += "#: moment " + whenText(m.moment) + "\n";
    text += "#: speed " + speedText(m.framesPerSecond) + "\n";
    text += "#: sound-card " + pc::soundCardText(m.soundCard) + "\n";
    if (m.keysEnded) {
        text += "#: keys-end " + whenText(When::time(*m.keysEnded)) + "\n";
    }
    for (const FileDigest& file : m.files) {
        text += "#: file " + escapedPath(file.dosPath);
        if (file.present) {
            char digest[48];
            // The eight digits are padded with zeros, 0x1a2b as "crc32:00001a2b", since
            // parseMoment asks for a word of exactly 14 characters.
            std::snprintf(digest, sizeof digest, " %llu crc32:%08x",
                          static_cast<unsigned long long>(file.sizeBytes), file.crc32);
            text += digest;
        } else {
            text += " absent";
        }
        text += "\n";
    }
    for (const pc::LoggedInput& input : m.inputs) {
        const When at = When::time(input.at);
        if (input.kind == pc::LoggedInput::Kind::speed) {
            text += "#: speed " + speedText(input.framesPerSecond) + " from " + whenText(at) + "\n";
        } else if (input.key.pause) {
            text += whenText(at) + ":Pause\n";
        } else {
            text += keyScriptEntry(at, input.key.keyWord) + "\n";
        }
    }
    return text;
}

MomentParse parseMoment(std::string_view text) {
    MomentParse result;
    SavedMoment& m = result.moment;
    bool haveMoment = false;
    bool haveSpeed = false;
    bool haveCard = false;
    bool haveKeysEnd = false;
    std::size_t number = 0;
    std::size_t at = 0;
    // Takes number by reference, so the message names the line being read at the time of the
    // failure.
    auto fail = [&](const std::string& why) {
        result.error = "line " + std::to_string(number) + ": " + why;
        return result;
    };
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Only the beginning of the first line is compared; the hint after it may be worded
        // otherwise.
        if (number == 1) {
            if (!line.starts_with(header)) {
                return fail("not a saved moment: its first line is not \"" + std::string(header) +
                            " ...\"");
            }
            continue;
        }
        const auto parts = words(line);
        if (parts.empty()) {
            continue;
        }
        // The mark has to be a word of its own: "#:" with a blank after it begins a field, and
        // other lines starting with '#' are comments.
        if (parts[0] != field) {
            if (parts[0].starts_with("#")) {
                continue;
            }
            // A line of the key script: keys at machine times, exact.
            const KeyScriptParse keys = parseKeyScript(line);
            if (!keys.error.empty()) {
                return fail(keys.error);
            }
            for (const ScriptedKey& key : keys.keys) {
                // An end of keys has its own field, keys-end, so the key script's way of marking
                // it is refused along with keys at frames.
                if (key.end || key.when.kind != When::Kind::time) {
                    return fail(
                        "a moment's keys stand at machine times (tMS.FRACTION/ORDINAL:KEY), "
                        "not " +
                        quotedInput(line));
                }
                m.inputs.push_back(
                    {pc::LoggedInput::Kind::key, key.when.stamp(),
                     key.pauseKey ? pc::KeyStroke::pauseKey() : pc::KeyStroke::word(key.keyWord),
                     0});
            }
            continue;
        }
        if (parts.size() < 2) {
            return fail("a field line names its field: \"#: moment f3000\"");
        }
        const std::string_view name = parts[1];
        // The words after the field's name: "#: speed 140 from t81234.5/0" has five words, so
        // three values.
        const std::size_t values = parts.size() - 2;
        std::string why;
        if (name == "moment") {
            if (haveMoment || values != 1) {
                return fail(haveMoment ? "a second moment" : "moment takes one fN or tN");
            }
            const auto when = parseWhen(parts[2], &why);
            if (!when) {
                return fail(why);
            }
            m.moment = *when;
            haveMoment = true;
        } else if (name == "speed") {
            const auto speed = values >= 1 ? parseSpeedText(std::string(parts[2])) : std::nullopt;
            if (!speed || (values != 1 && (values != 3 || parts[3] != "from"))) {
                return fail(
                    "speed takes N or max (frames per second), and \"from tN\" for a change");
            }
            // One value is the starting speed, allowed once; three are a change during the run,
            // which joins the keys in inputs and may repeat.
            if (values == 1) {
                if (haveSpeed) {
                    return fail("a second starting speed");
                }
                m.framesPerSecond = *speed;
                haveSpeed = true;
            } else {
                const auto stamp = parseStamp(parts[4], why);
                if (!stamp) {
                    return fail(why);
                }
                m.inputs.push_back({pc::LoggedInput::Kind::speed, *stamp, {}, *speed});
            }
        } else if (name == "sound-card") {
            if (haveCard || values != 1) {
                return fail(haveCard ? "a second sound-card"
                                     : "sound-card takes none or BASE,IRQ,DMA");
            }
            const auto card = pc::parseSoundCard(parts[2], why);
            if (!card) {
                return fail("sound-card " + quotedInput(parts[2]) + ": " + why);
            }
            m.soundCard = *card;
            haveCard = true;
        } else if (name == "keys-end") {
            if (haveKeysEnd || values != 1) {
                return fail(haveKeysEnd ? "a second keys-end" : "keys-end takes one tN");
            }
            const auto stamp = parseStamp(parts[2], why);
            if (!stamp) {
                return fail(why);
            }
            m.keysEnded = *stamp;
            haveKeysEnd = true;
        } else if (name == "file") {
            FileDigest file;
            const auto path = values >= 2 ? unescapedPath(parts[2]) : std::nullopt;
            if (!path || path->empty()) {
                return fail("file takes a DOS path, then absent or SIZE crc32:XXXXXXXX");
            }
            file.dosPath = *path;
            // Two values are a path and "absent", three a path, a size and a checksum. The
            // from_chars ends are compared so that each number fills its word: "609x" stops after
            // the 9 and is refused. 14 is the 6 characters of "crc32:" and 8 hex digits.
            if (values == 2 && parts[3] == "absent") {
                file.present = false;
            } else if (values == 3 && parts[4].starts_with("crc32:") && parts[4].size() == 14 &&
                       std::from_chars(parts[3].data(), parts[3].data() + parts[3].size(),
                                       file.sizeBytes)
                               .ptr == parts[3].data() + parts[3].size() &&
                       std::from_chars(parts[4].data() + 6, parts[4].data() + 14, file.crc32, 16)
                               .ptr == parts[4].data() + 14) {
                file.present = true;
            } else {
                return fail("file takes a DOS path, then absent or SIZE crc32:XXXXXXXX");
            }
            m.files.push_back(std::move(file));
        } else {
            return fail("unknown field " + quotedInput(name));
        }
    }
    if (number == 0) {
        result.error = "not a saved moment: it is empty";
        return result;
    }
    // Without this a missing speed would silently stay at SavedMoment's default of 70. keys-end
    // and file lines may be missing.
    for (const auto& [have, line] :
         {std::pair{haveMoment, "#: moment fN"}, std::pair{haveSpeed, "#: speed N"},
          std::pair{haveCard, "#: sound-card BASE,IRQ,DMA"}}) {
        if (!have) {
            result.error = std::string("no ") + line + " line";
            return result;
        }
    }
    // The lines may stand in any order, while inputs must follow their stamps; the stable sort
    // keeps two inputs of one stamp in the order they were written.
    std::stable_sort(
        m.inputs.begin(), m.inputs.end(),
        [](const pc::LoggedInput& a, const pc::LoggedInput& b) { return a.at < b.at; });
    return result;
}

}  // namespace host
