/*
 * Sorts files by name alone; their contents are never opened here. A name is lowered first, then
 * compared whole with the demo's three fixed names, then by its ending with the sound formats. The
 * kinds table ties each kind to its script name and label, and both lookups search it, so a new
 * kind needs a row there.
 */
#include "app/page/user_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace app {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which bytes of a non-ASCII name can be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool endsWith(const std::string& name, std::string_view ending) {
    // Strictly longer, so a file called just ".wav" is not music.
    return name.size() > ending.size() && name.ends_with(ending);
}

constexpr std::array<std::string_view, 9> soundEndings = {".wav",  ".mp3", ".ogg", ".oga", ".opus",
                                                          ".flac", ".m4a", ".aac", ".webm"};

constexpr std::array<UserFileKindInfo, 4> kinds = {{
    {UserFileKind::setup, "setup", "setup file"},
    {UserFileKind::shipModel, "ship", "ship model"},
    {UserFileKind::spModel, "sp", "globe model"},
    {UserFileKind::music, "music", "music"},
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
        if (endsWith(name, ending)) {
            return UserFileKind::music;
        }
    }
    return std::nullopt;
}

bool isFlightFile(std::string_view fileName) {
    return lowered(fileName).ends_with(".keys");
}

std::span<const UserFileKindInfo> userFileKinds() {
    // The span views the constant table, so it stays valid for the whole program.
    return kinds;
}

std::optional<UserFileKind> userFileKindNamed(std::string_view name) {
    for (const UserFileKindInfo& info : kinds) {
        if (info.name == name) {
            return info.kind;
        }
    }
    return std::nullopt;
}

std::string_view userFileKindName(UserFileKind kind) {
    for (const UserFileKindInfo& info : kinds) {
        if (info.kind == kind) {
            return info.name;
        }
    }
    return {};
}

}  // namespace app
