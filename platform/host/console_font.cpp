/*
 * Reads a font file whole into memory through zlib and leaves it to parsePsf1 to judge whether the
 * bytes are a usable font. Each way of failing before that leaves its own reason in whyNot.
 */
#include "platform/host/console_font.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

namespace host {

namespace {

// A font larger than this is no console font.
constexpr std::size_t maxFileBytes = 1 << 20;

}  // namespace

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
    // The loop ends with the first chunk that takes the size past the limit, so a small compressed
    // file that unpacks to gigabytes costs at most 1 MiB plus one 8192-byte chunk.
    while (bytes.size() <= maxFileBytes &&
           (got = gzread(in, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0) {
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    }
    int status = Z_OK;
    const char* message = gzerror(in, &status);
    const bool failed = got < 0 && status != Z_OK;
    // The message belongs to the gzFile, so it is copied before gzclose frees it.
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
    // This path need not exist; readConsoleFont then answers "not found".
    return std::filesystem::path(folders[0]) / "default8x16.psf.gz";
}

}  // namespace host
