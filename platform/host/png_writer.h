// Writes what the display shows as a PNG file (libpng).
#pragma once

#include <filesystem>
#include <string>

#include "platform/pc/vga.h"

namespace host {

// Gives an empty string on success, else what went wrong.
std::string writePng(const std::filesystem::path& file, const pc::DisplayImage& image);

}  // namespace host
