// Where a file that the user picks or drops on the page goes in the page's C: drive: the
// setup file, the two models and the music replace the bundled ones.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

struct UserFileTarget {
    std::string dosPath;    // as the demo names it: "C:\TaEdQuen\ship.asc"
    std::string drivePath;  // inside the C: drive's folder: "TaEdQuen/ship.asc"
};

// By the file's name, in any case: SetupC.ini, ship.asc, sp.asc, or any .wav file as the
// music. Nothing for a file the demo does not read.
std::optional<UserFileTarget> userFileTarget(std::string_view fileName);

}  // namespace host
