// Music as the demo plays it, from any sound file a visitor gives the page: a WAV file of 8-bit
// unsigned mono samples at the setup file's rate whose samples start where the demo starts
// reading (it reads no header). A file that already is 8-bit mono PCM at that rate is left as
// it is, so that it plays as it would on the PC. Any other is mixed to mono and brought to the
// rate: as the browser decoded it, or, a WAV file the browser cannot decode (64-bit float,
// say), as read here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The fmt chunk of a RIFF WAVE file, format being the extensible format's own subformat where
// it has one; dataAt is 0 where no data chunk follows it.
struct WavFormat {
    uint16_t format = 0;
    uint16_t channels = 0;
    uint32_t rateHz = 0;
    uint16_t bits = 0;
    std::size_t dataAt = 0;
    std::size_t dataBytes = 0;
};
std::optional<WavFormat> wavFormatOf(std::span<const uint8_t> bytes);

// Sound as channels of samples (-1 to 1) at a rate.
struct Sound {
    std::vector<std::vector<float>> channels;
    double rateHz = 0;
};

// Whether the file's bytes already are what the demo plays at rateHz.
bool playsAsItIs(std::span<const uint8_t> file, uint32_t rateHz);

struct DemoMusic {
    std::vector<uint8_t> bytes;
    // What was done, for the visitor: "OGG stereo, 3.0 s, converted to 8-bit unsigned mono at
    // 8000 Hz", with a word where its level did not fit 8 bits.
    std::string note;
    std::string error;  // why there is none, in the visitor's words
};
// The demo's music from the file (named fileName): its bytes as they are where they play so,
// else made from decoded (the browser's decoding of them; nothing, and why in decodeError,
// where it could not) or from the WAV samples read here, at rateHz with its samples from
// dataOffset on.
DemoMusic demoMusic(std::string_view fileName, std::span<const uint8_t> file,
                    const std::optional<Sound>& decoded, std::string_view decodeError,
                    uint32_t rateHz, uint32_t dataOffset);

}  // namespace app
