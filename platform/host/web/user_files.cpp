/*
 * Sorts a file by its name alone, without opening it: three fixed names are compared whole, then
 * the sound endings are tried. One table translates between kinds and the script's names in both
 * directions, so a new kind needs its entry there for either lookup to know it.
 */
#include "platform/host/web/user_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace host {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char may have for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

constexpr std::array<std::string_view, 9> soundEndings = {".wav",  ".mp3", ".ogg", ".oga", ".opus",
                                                          ".flac", ".m4a", ".aac", ".webm"};

constexpr std::array<std::pair<std::string_view, UserFileKind>, 4> kindNames = {{
    {"setup", UserFileKind::setup},
    {"ship", UserFileKind::shipModel},
    {"sp", UserFileKind::spModel},
    {"music", UserFileKind::music},
}};

}  // namespace

std::optional<UserFileKind> userFileKindOf(std::string_view fileName) {
    const std::string name = lowered(fileName);
    if (name == "setupc.ini") {
        return UserFileKind::setup;
    }
    if (name == "ship.asc") {
        return UserFileKind::shipModel;
    }
    if (name == "sp.asc") {
        return UserFileKind::spModel;
    }
    for (const std::string_view ending : soundEndings) {
        // Something must stand before the ending: "a.MP3" is music, ".mp3" alone is not.
        if (name.size() > ending.size() && name.ends_with(ending)) {
            return UserFileKind::music;
        }
    }
    return std::nullopt;
}

// Compares exactly, without lowering: "music" is found, "Music" is not.
std::optional<UserFileKind> userFileKindNamed(std::string_view name) {
    for (const auto& [kindName, kind] : kindNames) {
        if (kindName == name) {
            return kind;
        }
    }
    return std::nullopt;
}

// The view points at a string literal in kindNames, so it stays valid; a kind without an entry
// gives an empty view.
std::string_view userFileKindName(UserFileKind kind) {
    for (const auto& [kindName, each] : kindNames) {
        if (each == kind) {
            return kindName;
        }
    }
    return {};
}

}  // namespace host
