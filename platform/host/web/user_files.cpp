#include "platform/host/web/user_files.h"

#include <algorithm>
#include <cctype>

namespace host {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::optional<UserFileTarget> userFileTarget(std::string_view fileName) {
    const std::string name = lowered(fileName);
    if (name == "setupc.ini") {
        return UserFileTarget{"C:\\SetupC.ini", "SetupC.ini"};
    }
    if (name == "ship.asc" || name == "sp.asc") {
        return UserFileTarget{"C:\\TaEdQuen\\" + name, "TaEdQuen/" + name};
    }
    // Any name: the bundled setup file names the music C:\TaEdQuen\blood.wav.
    if (name.size() > 4 && name.ends_with(".wav") && name.find_first_of("/\\") == name.npos) {
        return UserFileTarget{"C:\\TaEdQuen\\blood.wav", "TaEdQuen/blood.wav"};
    }
    return std::nullopt;
}

}  // namespace host
