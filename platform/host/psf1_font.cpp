/*
 * Loads a PSF1 console font as the glyphs of the text screen. readPlainConsoleFont reads the whole
 * file and leaves every judgement of its bytes to parsePsf1; both answer a failure with no value
 * and a reason in whyNot.
 */
#include "platform/host/console_font.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace host {

namespace {

constexpr uint8_t psf1Magic0 = 0x36;
constexpr uint8_t psf1Magic1 = 0x04;
constexpr std::size_t headerBytes = 4;

}  // namespace

std::optional<pc::TextFont> parsePsf1(std::span<const uint8_t> bytes, std::string& whyNot) {
    // The size is tested first, so the header bytes can be indexed.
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
    // Only a shortage is refused: whatever follows the first font.size() glyph bytes is ignored.
    if (bytes.size() < headerBytes + font.size()) {
        whyNot = "the font is cut short";
        return std::nullopt;
    }
    std::copy_n(bytes.begin() + headerBytes, font.size(), font.begin());
    return font;
}

std::optional<pc::TextFont> readPlainConsoleFont(const std::filesystem::path& file,
                                                 std::string& whyNot) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        whyNot = "cannot open it";
        return std::nullopt;
    }
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    return parsePsf1(bytes, whyNot);
}

}  // namespace host
