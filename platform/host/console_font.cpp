#include "platform/host/console_font.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

namespace host {

namespace {

constexpr uint8_t psf1Magic0 = 0x36;
constexpr uint8_t psf1Magic1 = 0x04;
constexpr std::size_t headerBytes = 4;
// A font larger than this is no console font.
constexpr std::size_t maxFileBytes = 1 << 20;

}  // namespace

std::optional<pc::TextFont> parsePsf1(std::span<const uint8_t> bytes, std::string& whyNot) {
    if (bytes.size() < headerBytes || bytes[0] != psf1Magic0 || bytes[1] != psf1Magic1) {
        whyNot = "not a PSF1 font";
        return std::nullopt;
    }
    const uint8_t rows = bytes[3];
    if (rows != pc::glyphRows) {
        whyNot = "its glyphs are 8x" + std::to_string(rows) + ", the text screen needs 8x16";
        return std::nullopt;
    }
    pc::TextFont font{};
    if (bytes.size() < headerBytes + font.size()) {
        whyNot = "the font is cut short";
        return std::nullopt;
    }
    std::copy_n(bytes.begin() + headerBytes, font.size(), font.begin());
    return font;
}

std::optional<pc::TextFont> readConsoleFont(const std::filesystem::path& file,
                                            std::string& whyNot) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        whyNot = "not found";
        return std::nullopt;
    }
    gzFile in = gzopen(file.c_str(), "rb");
    if (in == nullptr) {
        whyNot = "cannot open it";
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    std::array<uint8_t, 8192> chunk{};
    int got = 0;
    while (bytes.size() <= maxFileBytes &&
           (got = gzread(in, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0) {
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    }
    int status = Z_OK;
    const char* message = gzerror(in, &status);
    const bool failed = got < 0 && status != Z_OK;
    const std::string reason = failed && message != nullptr ? message : "";
    gzclose(in);
    if (failed) {
        whyNot = "cannot read it (" + reason + ")";
        return std::nullopt;
    }
    return parsePsf1(bytes, whyNot);
}

std::filesystem::path defaultConsoleFont() {
    static constexpr const char* folders[] = {
        "/usr/share/consolefonts", "/usr/share/kbd/consolefonts", "/usr/lib/kbd/consolefonts"};
    for (const char* folder : folders) {
        const auto file = std::filesystem::path(folder) / "default8x16.psf.gz";
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error)) {
            return file;
        }
    }
    return std::filesystem::path(folders[0]) / "default8x16.psf.gz";
}

}  // namespace host
