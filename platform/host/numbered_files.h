// The window's numbered files (F12's screenshots, F11's moments): taedquen-0001.EXT,
// taedquen-0002.EXT, ... in a folder, never replacing a file that is already there.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace host {

// The first free name from number next on (".png"), created empty so that it is claimed,
// even against another program saving into the same folder at the same moment; next moves
// past it. An empty path and what went wrong in error when there is none.
std::filesystem::path claimNumberedFile(const std::filesystem::path& folder,
                                        std::string_view extension, int& next, std::string& error);

}  // namespace host
