// The glyphs of the text screen from a PSF1 console font (Debian's console-data ships
// default8x16.psf.gz, in code page 437 order), read through zlib, so gzip-compressed and
// plain files both work. Only fonts of 8x16 glyphs fit text mode's cells.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/pc/vga.h"

namespace host {

// The first 256 glyphs of a PSF1 font held in bytes; nothing (and why) when it is not one
// with 16-row glyphs.
std::optional<pc::TextFont> parsePsf1(std::span<const uint8_t> bytes, std::string& whyNot);
// The same from a file, compressed or not.
std::optional<pc::TextFont> readConsoleFont(const std::filesystem::path& file, std::string& whyNot);
// The same from a file that is not compressed, without zlib (the web page's).
std::optional<pc::TextFont> readPlainConsoleFont(const std::filesystem::path& file,
                                                 std::string& whyNot);
// default8x16.psf.gz in the first of the system's console-fonts folders that has it (the
// Debian one when none does).
std::filesystem::path defaultConsoleFont();

}  // namespace host
