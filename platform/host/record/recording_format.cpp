/*
 * Turns recording settings into ffmpeg's argument vector and checks beforehand that the file name
 * fits them. The extension picks a row of a table with the video and audio codec options; lossless
 * recording bypasses the table. checkRecordingName() and ffmpegArguments() share the same lookup,
 * so a name accepted for an ordinary recording has a row when the arguments are built.
 */
#include "platform/host/record/recording_format.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <string_view>

namespace host {

namespace {

// x264 and AAC play nearly everywhere; WebM takes VP9 and Opus only. 4:2:0 chroma keeps
// the files playable in browsers and on phones.
constexpr std::string_view x264[] = {"-c:v", "libx264", "-preset",  "veryfast",
                                     "-crf", "18",      "-pix_fmt", "yuv420p"};
constexpr std::string_view aac[] = {"-c:a", "aac", "-b:a", "128k"};
// With libvpx-vp9, -crf is a pure quality target only when -b:v is 0; otherwise the bit rate caps
// it.
constexpr std::string_view vp9[] = {"-c:v",      "libvpx-vp9", "-deadline", "realtime",
                                    "-cpu-used", "8",          "-crf",      "30",
                                    "-b:v",      "0",          "-pix_fmt",  "yuv420p"};
constexpr std::string_view opus[] = {"-c:a", "libopus", "-b:a", "96k"};

struct Container {
    std::string_view extension;
    std::span<const std::string_view> video;
    std::span<const std::string_view> audio;
};

// Extensions are in lower case and keep their dot, as lowerExtension() gives them.
constexpr Container containers[] = {
    {".mp4", x264, aac}, {".m4v", x264, aac},  {".mov", x264, aac},
    {".mkv", x264, aac}, {".webm", vp9, opus},
};

// "Demo.MP4" gives ".mp4". The lambda takes unsigned char because tolower() is undefined for
// negative values.
std::string lowerExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

const Container* containerOf(const std::filesystem::path& file) {
    const std::string extension = lowerExtension(file);
    for (const Container& c : containers) {
        if (c.extension == extension) {
            return &c;
        }
    }
    return nullptr;
}

void append(std::vector<std::string>& args, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words) {
        args.emplace_back(w);
    }
}

void append(std::vector<std::string>& args, std::span<const std::string_view> words) {
    args.insert(args.end(), words.begin(), words.end());
}

}  // namespace

VideoPixels recordedPixels(const RecordingSettings& settings) {
    return settings.lossless ? VideoPixels::bgr0 : VideoPixels::yuv420p;
}

// Gives an empty string when the name will do, otherwise the message for the user.
std::string checkRecordingName(const RecordingSettings& settings) {
    const std::string name = settings.file.string();
    // True for a path that ends in a slash, such as "videos/".
    if (settings.file.filename().empty()) {
        return "--record needs a file name, e.g. demo.mp4";
    }
    if (settings.lossless) {
        if (lowerExtension(settings.file) != ".mkv") {
            return "--record-lossless writes Matroska: name the file .mkv, not \"" + name + "\"";
        }
        return {};
    }
    if (containerOf(settings.file) == nullptr) {
        return "--record " + name + ": name a .mp4, .mkv, .mov, .m4v or .webm file";
    }
    return {};
}

std::vector<std::string> ffmpegArguments(const RecordingSettings& settings, uint32_t audioRateHz) {
    std::vector<std::string> args;
    // -y overwrites an existing file; with -nostdin ffmpeg could not ask.
    append(args, {"-hide_banner", "-nostdin", "-loglevel", "error", "-y"});
    // Both inputs are raw with their formats given: nothing to probe. ffmpeg would otherwise
    // wait for seconds of each stream before it starts, while we cannot give it more
    // sound until it takes more pictures.
    const std::initializer_list<std::string_view> noProbing = {"-probesize", "32",
                                                               "-analyzeduration", "0"};
    append(args, noProbing);
    append(args, {"-f", "rawvideo", "-pix_fmt", ffmpegPixelFormat(recordedPixels(settings)),
                  "-video_size"});
    // Raw video has no header, so size, pixel format and rate here must match the bytes written,
    // or pictures come out sheared.
    args.push_back(std::to_string(VideoFormat::width) + "x" + std::to_string(VideoFormat::height));
    append(args, {"-framerate"});
    args.push_back(std::to_string(VideoFormat::framesPerSecond));
    append(args, {"-i", "pipe:3"});
    // Descriptor 4 exists only if FfmpegProcess::start() was given withAudio, so that must agree
    // with a rate above 0.
    if (audioRateHz > 0) {
        // ffmpeg applies input options to the next -i only, so they are repeated for the sound.
        append(args, noProbing);
        append(args, {"-f", "u8", "-ac", "1", "-ar"});
        args.push_back(std::to_string(audioRateHz));
        append(args, {"-i", "pipe:4", "-map", "0:v", "-map", "1:a"});
    }
    // Handled apart from the table, where .mkv would give lossy x264.
    if (settings.lossless) {
        // Slices let FFV1 encode on every core.
        append(args, {"-c:v", "ffv1", "-level", "3", "-slices", "16", "-threads", "0", "-pix_fmt",
                      "bgr0"});
        if (audioRateHz > 0) {
            append(args, {"-c:a", "flac"});
        }
    } else {
        const Container* container = containerOf(settings.file);
        if (container != nullptr) {
            append(args, container->video);
            if (audioRateHz > 0) {
                append(args, container->audio);
            }
        }
    }
    // With the error argument absolute() does not throw; on failure the path is used as given.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(settings.file, error);
    if (error) {
        absolute = settings.file;
    }
    // The prefix keeps ffmpeg from reading a name with a colon as a protocol, or one with a
    // leading dash as an option.
    args.push_back("file:" + absolute.string());
    return args;
}

}  // namespace host
