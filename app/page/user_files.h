// What a file that the visitor picks or drops on the page is to the demo: its setup file, one
// of its two models, its music, or a flight to replay. The page knows the demo's own names (in
// any case), the usual endings of sound files and the key files' .keys; for any other file it
// asks the visitor.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace app {

// In the order they are placed: the setup file first, as it names where the others go.
enum class UserFileKind : uint8_t { setup, shipModel, spModel, music };

// By the file's name: SetupC.ini, ship.asc, sp.asc, or a sound file (.wav, .mp3, .ogg,
// .oga, .opus, .flac, .m4a, .aac, .webm) as the music. Nothing for any other name.
std::optional<UserFileKind> userFileKindOf(std::string_view fileName);
// Whether the file is a flight: a key file (.keys), as --record-keys writes them.
bool isFlightFile(std::string_view fileName);

struct UserFileKindInfo {
    UserFileKind kind;
    std::string_view name;   // the page's script names it so: "setup", "ship", "sp", "music"
    std::string_view label;  // the visitor's word for it: "ship model"
};
std::span<const UserFileKindInfo> userFileKinds();
std::optional<UserFileKind> userFileKindNamed(std::string_view name);
std::string_view userFileKindName(UserFileKind kind);

}  // namespace app
