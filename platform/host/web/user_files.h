// What a file that the user picks or drops on the page is to the demo: its setup file, one
// of its two models, or its music. The page knows the demo's own names (in any case) and
// the usual endings of sound files; for any other file it asks the user.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

enum class UserFileKind : uint8_t { setup, shipModel, spModel, music };

// By the file's name: SetupC.ini, ship.asc, sp.asc, or a sound file (.wav, .mp3, .ogg,
// .oga, .opus, .flac, .m4a, .aac, .webm) as the music. Nothing for any other name.
std::optional<UserFileKind> userFileKindOf(std::string_view fileName);

// The kinds by the names the page's script uses for them: "setup", "ship", "sp", "music".
std::optional<UserFileKind> userFileKindNamed(std::string_view name);
std::string_view userFileKindName(UserFileKind kind);

}  // namespace host
