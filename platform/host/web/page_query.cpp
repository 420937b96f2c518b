/*
 * Cuts the query at each '&' and each pair at its first '=', decodes the value and passes it to
 * the parser for that option, starting from the defaults in PageOptions. The first bad escape,
 * value or name ends the parse with error set. The options may then already hold values from
 * earlier pairs, so a caller has to look at error first.
 */
#include "platform/host/web/page_query.h"

#include <cctype>
#include <cstdlib>
#include <optional>

namespace host {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Gives nothing for a '%' without two hex digits after it, so a broken escape is reported and not
// passed on as text.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // The bound makes sure that both digits lie inside text. A bad high digit makes low -1 as
        // well, so the one test below covers both. "%2B" gives 2 * 16 + 11 = 43, a '+'.
        const int high = i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::optional<double> parseSpeed(std::string_view text) {
    if (text == "max") {
        return 0.0;
    }
    // The page's C++ library has no from_chars for reals; strtod reads the same numbers
    // in the C locale that a page runs in.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // strtod itself would also take leading blanks, a sign, "inf" and "nan"; asking for a digit
    // first shuts these out.
    const bool plain = !copy.empty() && (std::isdigit(static_cast<unsigned char>(copy[0])) != 0);
    // end must reach the end of the text, so "70fps" is refused. So is 0: no limit is asked for
    // with "max" alone.
    if (!plain || end != copy.c_str() + copy.size() || !(value > 0) || value > 1e6) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

PageQueryParse parsePageQuery(std::string_view query) {
    PageQueryParse result;
    if (!query.empty() && query.front() == '?') {
        query.remove_prefix(1);
    }
    while (!query.empty()) {
        // Without a further '&', amp is npos: pair takes all that is left and query becomes empty,
        // which ends the loop. Empty pairs, as in "a=1&&b=2", are skipped.
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) {
            continue;
        }
        // Only the first '=' splits, so a value may hold more of them. A name without one gets an
        // empty value, which speed refuses. The name itself is not decoded.
        const std::size_t eq = pair.find('=');
        const std::string_view name = pair.substr(0, eq);
        const auto value =
            percentDecoded(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
        if (!value) {
            result.error = "bad percent escape in " + std::string(pair);
            return result;
        }
        if (name == "speed") {
            const auto speed = parseSpeed(*value);
            if (!speed) {
                result.error =
                    "speed takes a positive number of frames per second or max: \"" + *value + "\"";
                return result;
            }
            result.options.framesPerSecond = *speed;
        } else if (name == "sound-card") {
            std::string why;
            const auto card = pc::parseSoundCard(*value, why);
            if (!card) {
                result.error = "sound-card " + *value + ": " + why;
                return result;
            }
            result.options.soundCard = *card;
        } else if (name == "keys") {
            auto script = parseKeyScript(*value);
            if (!script.error.empty()) {
                result.error = "keys: " + script.error;
                return result;
            }
            // Repeated keys options add up in the order given, whereas a repeated speed or
            // sound-card replaces the earlier one.
            result.options.keys.insert(result.options.keys.end(), script.keys.begin(),
                                       script.keys.end());
        } else {
            result.error = "unknown option " + std::string(name) +
                           " (the page takes speed, sound-card and keys)";
            return result;
        }
    }
    return result;
}

}  // namespace host
