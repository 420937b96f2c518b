/*
 * Makes the 8-bit mono WAV that the demo plays out of whatever sound file a visitor gives.
 * demoMusic leads: a file already in that form is copied unchanged, and any other goes from
 * samples, the browser's or those read here from a WAV, through mixing to mono and resampling to
 * demoWav. Between these steps samples are floats with full scale at -1 to 1. The note it gives is
 * built from the source's format and from what the conversion to 8 bits lost.
 */
#include "app/page/page_music.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace app {

namespace {

// 12 bytes of RIFF and WAVE, 24 of the fmt chunk with its own header, and 8 of the data chunk's
// header.
constexpr std::size_t wavHeaderBytes = 44;
constexpr uint16_t pcmFormat = 1;
constexpr uint16_t floatFormat = 3;
constexpr uint16_t extensibleFormat = 0xFFFE;

// Low byte first, as WAV stores numbers: 0x44 0xAC gives 0xAC44, or 44100. There is no bounds
// check, so callers must know that the bytes are there; tagAt checks for itself.
uint16_t u16(std::span<const uint8_t> b, std::size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t u32(std::span<const uint8_t> b, std::size_t at) {
    return static_cast<uint32_t>(u16(b, at)) | (static_cast<uint32_t>(u16(b, at + 2)) << 16);
}
bool tagAt(std::span<const uint8_t> b, std::size_t at, const char* tag) {
    return at + 4 <= b.size() && std::memcmp(b.data() + at, tag, 4) == 0;
}

std::string channelsText(std::size_t count) {
    return count == 1 ? "mono" : count == 2 ? "stereo" : std::to_string(count) + " channels";
}

std::string wavDepthText(const WavFormat& wav) {
    switch (wav.format) {
        case pcmFormat:
            return std::to_string(wav.bits) + "-bit";
        case floatFormat:
            return std::to_string(wav.bits) + "-bit float";
        case 6:
            return "A-law";
        case 7:
            // The two escaped bytes are the micro sign in UTF-8.
            return "\xC2\xB5-law";
        default:
            return "format " + std::to_string(wav.format);
    }
}

// The file's ending in capitals ("OGG"), where it has one of 1 to 5 letters or digits.
std::string endingOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // For song.ogg the size is 8 and the dot is at 4, so the ending has 8 - 4 - 1 = 3 characters.
    // A name that ends in its dot has none.
    if (dot == std::string_view::npos || name.size() - dot - 1 < 1 || name.size() - dot - 1 > 5) {
        return {};
    }
    std::string ending;
    for (const char c : name.substr(dot + 1)) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            return {};
        }
        ending += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return ending;
}

// Needs a first channel and a rate above zero, which demoMusic checks beforehand. For a WAV the
// depth, channels and rate are the file's own, even where the decoded sound differs; only the
// length comes from sound.
std::string soundDescription(std::string_view fileName, const std::optional<WavFormat>& wav,
                             const Sound& sound) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s",
                  static_cast<double>(sound.channels[0].size()) / sound.rateHz);
    if (wav) {
        return wavDepthText(*wav) + " " + channelsText(wav->channels) + " at " +
               std::to_string(wav->rateHz) + " Hz, " + seconds;
    }
    const std::string ending = endingOf(fileName);
    return (ending.empty() ? "" : ending + " ") + channelsText(sound.channels.size()) + ", " +
           seconds;
}

// The samples of a PCM (8 to 32 bits) or float (32 or 64 bits) WAV file; nothing for another
// format.
std::optional<Sound> wavSamples(std::span<const uint8_t> bytes, const WavFormat& wav) {
    const std::size_t size = wav.bits / 8U;
    const bool readable = (wav.format == pcmFormat && size >= 1 && size <= 4) ||
                          (wav.format == floatFormat && (size == 4 || size == 8));
    // The remainder test matters because 12 bits would otherwise pass as one byte. Refusing zero
    // channels, and sizes below one byte, also keeps the division for frames from dividing by
    // zero. A dataAt of 0 means that no data chunk was found.
    if (!readable || wav.bits % 8 != 0 || wav.channels == 0 || wav.rateHz == 0 || wav.dataAt == 0) {
        return std::nullopt;
    }
    const std::span<const uint8_t> data = bytes.subspan(wav.dataAt, wav.dataBytes);
    // Whole frames only: 10 bytes of 16-bit stereo make 10 / 4 = 2 frames, and the last 2 bytes
    // are dropped.
    const std::size_t frames = data.size() / (size * wav.channels);
    const auto read = [&](std::size_t at) -> float {
        if (wav.format == floatFormat) {
            if (size == 4) {
                return std::bit_cast<float>(u32(data, at));
            }
            const uint64_t word = u32(data, at) | (static_cast<uint64_t>(u32(data, at + 4)) << 32);
            return static_cast<float>(std::bit_cast<double>(word));
        }
        switch (size) {
            case 1:
                // 8-bit WAV samples are unsigned with silence at 128, so 0 gives -1 and 255 gives
                // about 0.992. The wider PCM sizes are signed.
                return static_cast<float>(data[at] - 128) / 128.0F;
            case 2:
                return static_cast<float>(static_cast<int16_t>(u16(data, at))) / 32768.0F;
            case 3: {
                // Only the top byte carries the sign: FF FF FF gives -1 * 65536 | 65535 = -1.
                const auto high = static_cast<int8_t>(data[at + 2]);
                return static_cast<float>((high * 65536) | u16(data, at)) / 8388608.0F;
            }
            default:
                // Divided as a double, which holds all 32 bits, so the value is rounded once, on
                // its way to float.
                return static_cast<float>(static_cast<double>(static_cast<int32_t>(u32(data, at))) /
                                          2147483648.0);
        }
    };
    Sound sound;
    sound.rateHz = wav.rateHz;
    sound.channels.assign(wav.channels, std::vector<float>(frames));
    std::size_t at = 0;
    // The channels' samples are interleaved, so at runs straight through the data, one sample per
    // channel in each frame.
    for (std::size_t i = 0; i < frames; ++i) {
        for (std::vector<float>& channel : sound.channels) {
            channel[i] = read(at);
            at += size;
        }
    }
    return sound;
}

// Each channel is divided by their number before it is added, so full scale in all of them still
// sums to full scale. The length is the first channel's, so channels must not be empty; a shorter
// channel counts as silence after its end.
std::vector<float> mixedToMono(const std::vector<std::vector<float>>& channels) {
    std::vector<float> mono(channels[0].size());
    for (const std::vector<float>& channel : channels) {
        for (std::size_t i = 0; i < mono.size() && i < channel.size(); ++i) {
            mono[i] += channel[i] / static_cast<float>(channels.size());
        }
    }
    return mono;
}

// JavaScript's Math.round, which the tests' own conversion uses: halves up.
long roundHalfUp(double x) {
    // -2.5 gives -2 here, where std::lround would give -3.
    return static_cast<long>(std::floor(x + 0.5));
}

// For the rates the browser did not reach itself: down, the mean of the samples that each new
// one spans (which keeps most of what the new rate cannot hold from folding back); up, a
// straight line between neighbours.
std::vector<float> resampled(const std::vector<float>& samples, double fromHz, double toHz) {
    // Rounded down, so the output never outlasts the input: 5 samples from 22050 to 11025 Hz give
    // 2.
    std::vector<float> out(
        static_cast<std::size_t>(std::floor(static_cast<double>(samples.size()) * toHz / fromHz)));
    const double step = fromHz / toHz;
    const long count = static_cast<long>(samples.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double at = static_cast<double>(i) * step;
        if (step > 1) {
            // From 44100 to 22050 Hz step is 2, so output 1 sits at 2 and averages inputs 1 and 2.
            // Output 0 would start at -1 and is held to 0, so it takes input 0 alone. An end of at
            // least first + 1 keeps the divisor above zero.
            const long first = std::max(0L, roundHalfUp(at - step / 2));
            const long end = std::min(count, std::max(first + 1, roundHalfUp(at + step / 2)));
            double sum = 0;
            for (long j = first; j < end; ++j) {
                sum += samples[static_cast<std::size_t>(j)];
            }
            out[i] = static_cast<float>(sum / static_cast<double>(end - first));
        } else {
            const auto left = static_cast<std::size_t>(std::floor(at));
            // From 11025 to 22050 Hz step is 0.5, so output 1 lies halfway between inputs 0 and 1.
            // After the last input there is no right neighbour, so it serves as its own and its
            // level is held.
            const std::size_t right = std::min(left + 1, samples.size() - 1);
            out[i] = static_cast<float>(samples[left] + (samples[right] - samples[left]) *
                                                            (at - static_cast<double>(left)));
        }
    }
    return out;
}

void put16(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// A WAV file of 8-bit unsigned mono at rateHz, its samples from byte dataOffset on (silence
// between the header and there), and how many samples were louder than 8 bits hold.
std::vector<uint8_t> demoWav(const std::vector<float>& samples, uint32_t rateHz,
                             uint32_t dataOffset, std::size_t& clipped) {
    // An offset below 44 is raised to it, so that samples never overwrite the header.
    const std::size_t start = std::max<std::size_t>(dataOffset, wavHeaderBytes);
    // The silence counts as part of the data chunk: with an offset of 60, its size is 16 bytes
    // more than the samples.
    const auto dataBytes = static_cast<uint32_t>(start - wavHeaderBytes + samples.size());
    // Filled with 128, the silent level of unsigned 8-bit sound, which leaves the gap before start
    // silent.
    std::vector<uint8_t> bytes(wavHeaderBytes + dataBytes, 128);
    std::memcpy(bytes.data(), "RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 44 + dataBytes - 8.
    put32(bytes, 4, 36 + dataBytes);
    std::memcpy(bytes.data() + 8, "WAVEfmt ", 8);
    put32(bytes, 16, 16);
    put16(bytes, 20, pcmFormat);
    put16(bytes, 22, 1);  // mono
    put32(bytes, 24, rateHz);
    put32(bytes, 28, rateHz);  // bytes per second
    put16(bytes, 32, 1);       // bytes per sample
    put16(bytes, 34, 8);
    std::memcpy(bytes.data() + 36, "data", 4);
    put32(bytes, 40, dataBytes);
    clipped = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const long level = roundHalfUp(static_cast<double>(samples[i]) * 128) + 128;
        // A sample of exactly 1.0 comes to 256 and is stored as 255 without counting as clipped,
        // as full scale is not too loud. 1.01 comes to 257 and counts.
        if (level < 0 || level > 256) {
            ++clipped;
        }
        bytes[start + i] = static_cast<uint8_t>(std::clamp(level, 0L, 255L));
    }
    return bytes;
}

// What the conversion did to the sound's level: "" when there is nothing to say.
std::string levelRemark(const std::vector<uint8_t>& bytes, std::size_t start, std::size_t clipped,
                        std::size_t count) {
    // Looks from start on, as the bytes before it are the header and filler. This cannot hide
    // clipping, since a clipped sample is stored as 0 or 255, never 128.
    if (count > 0 && std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end(),
                                 [](uint8_t b) { return b == 128; })) {
        return "; too quiet for 8 bits: it plays as silence";
    }
    if (clipped > 0) {
        const double share = 100.0 * static_cast<double>(clipped) / static_cast<double>(count);
        char percent[32];
        // One clipped sample in 2000 is 0.05%, which "%.1f" could show as 0.0 or 0.1, so small
        // shares get words instead.
        if (share < 0.1) {
            std::snprintf(percent, sizeof percent, "under 0.1");
        } else {
            std::snprintf(percent, sizeof percent, "%.1f", share);
        }
        return std::string("; louder than 8 bits hold: ") + percent + "% of its samples clipped";
    }
    return {};
}

}  // namespace

std::optional<WavFormat> wavFormatOf(std::span<const uint8_t> bytes) {
    if (bytes.size() < 12 || !tagAt(bytes, 0, "RIFF") || !tagAt(bytes, 8, "WAVE")) {
        return std::nullopt;
    }
    std::optional<WavFormat> format;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = u32(bytes, at + 4);
        // at + 24 covers the chunk's 8-byte header and the 16 bytes of fields read here. The size
        // alone will not do, as the file may be cut short.
        if (tagAt(bytes, at, "fmt ") && size >= 16 && at + 24 <= bytes.size()) {
            format = WavFormat{u16(bytes, at + 8), u16(bytes, at + 10), u32(bytes, at + 12),
                               u16(bytes, at + 22)};
            if (format->format == extensibleFormat && size >= 40 && at + 34 <= bytes.size()) {
                // The extensible format keeps the real format code in the first two bytes of its
                // subformat, 24 bytes into the chunk's body. Resolving it here lets the other
                // functions compare with plain PCM or float.
                format->format = u16(bytes, at + 32);
            }
        } else if (tagAt(bytes, at, "data") && format) {
            format->dataAt = at + 8;
            format->dataBytes = std::min<std::size_t>(size, bytes.size() - format->dataAt);
            return format;
        }
        // A chunk that runs past the file's end ends it (its size may wrap a 32-bit sum).
        if (size > bytes.size() - at - 8) {
            break;
        }
        // Chunks start on even offsets, so an odd size is followed by a pad byte: a body of 5
        // bytes moves at by 8 + 5 + 1 = 14.
        at += 8 + static_cast<std::size_t>(size) + (size & 1U);
    }
    return format;
}

bool playsAsItIs(std::span<const uint8_t> file, uint32_t rateHz) {
    const auto wav = wavFormatOf(file);
    return wav && wav->format == pcmFormat && wav->channels == 1 && wav->bits == 8 &&
           wav->rateHz == rateHz;
}

DemoMusic demoMusic(std::string_view fileName, std::span<const uint8_t> file,
                    const std::optional<Sound>& decoded, std::string_view decodeError,
                    uint32_t rateHz, uint32_t dataOffset) {
    DemoMusic music;
    // Tested before decoded is looked at, so a file that already fits keeps its exact bytes and is
    // not converted again.
    if (playsAsItIs(file, rateHz)) {
        music.bytes.assign(file.begin(), file.end());
        music.note =
            "8-bit mono at " + std::to_string(rateHz) + " Hz, as the demo plays it: used as it is";
        return music;
    }
    const auto wav = wavFormatOf(file);
    std::optional<Sound> sound = decoded;
    // The browser's samples come first; the reader here steps in only when there are none and the
    // file is a WAV.
    if (!sound && wav) {
        sound = wavSamples(file, *wav);
    }
    if (!sound) {
        music.error = "the browser cannot read it as sound (" + std::string(decodeError) + ")";
        return music;
    }
    // mixedToMono reads channels[0], and both resampled and the length in the note divide by the
    // rate, so these cases must stop here.
    if (sound->channels.empty() || sound->channels[0].empty() || sound->rateHz <= 0) {
        music.error = "the browser cannot read it as sound (it holds no sound)";
        return music;
    }
    const std::vector<float> mono = mixedToMono(sound->channels);
    const std::vector<float> samples =
        sound->rateHz == rateHz ? mono : resampled(mono, sound->rateHz, rateHz);
    std::size_t clipped = 0;
    music.bytes = demoWav(samples, rateHz, dataOffset, clipped);
    music.note = soundDescription(fileName, wav, *sound) +
                 ", converted to 8-bit unsigned mono at " + std::to_string(rateHz) + " Hz" +
                 levelRemark(music.bytes, std::max<std::size_t>(dataOffset, wavHeaderBytes),
                             clipped, samples.size());
    return music;
}

}  // namespace app
