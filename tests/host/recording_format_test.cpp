// The names --record takes and the ffmpeg command line it runs.
#include "platform/host/record/recording_format.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using host::RecordingSettings;

// Gives the argument that follows the first match of word, so an option is checked together with
// its value. An absent word, or one that ends the list, gives "" instead of reading past the end.
std::string after(const std::vector<std::string>& args, const std::string& word) {
    const auto at = std::find(args.begin(), args.end(), word);
    return at == args.end() || at + 1 == args.end() ? "" : *(at + 1);
}

TEST(RecordingFormat, NamesThatCanAndCannotBeRecorded) {
    // An empty answer means the name can be used. Case does not matter in the ending, and names
    // that look like an option or a protocol pass because ffmpegArguments turns them into file
    // URLs.
    for (const char* good :
         {"demo.mp4", "DEMO.MKV", "a/b.mov", "x.m4v", "clip.webm", "-x.mp4", "pipe:1.mp4"}) {
        EXPECT_EQ(host::checkRecordingName({good, false}), "") << good;
    }
    for (const char* bad : {"demo", "demo.txt", "demo.wav", "folder/", ""}) {
        EXPECT_NE(host::checkRecordingName({bad, false}), "") << bad;
    }
    // The flag set to true asks for a lossless recording: .mkv is accepted, and the refusal of
    // .mp4 must name .mkv so that the user learns what to type.
    EXPECT_EQ(host::checkRecordingName({"exact.mkv", true}), "");
    EXPECT_NE(host::checkRecordingName({"exact.mp4", true}).find(".mkv"), std::string::npos);
}

TEST(RecordingFormat, FfmpegReadsRawPicturesAndSoundFromDescriptorsAndWritesAFileUrl) {
    const auto args = host::ffmpegArguments({"/tmp/out.mp4", false}, 8000);
    EXPECT_EQ(after(args, "-video_size"), "640x480");
    EXPECT_EQ(after(args, "-framerate"), "70");
    EXPECT_EQ(after(args, "-pix_fmt"), "yuv420p");
    EXPECT_EQ(after(args, "-ar"), "8000");
    EXPECT_EQ(std::count(args.begin(), args.end(), "-i"), 2);
    EXPECT_NE(std::find(args.begin(), args.end(), "pipe:3"), args.end());
    EXPECT_NE(std::find(args.begin(), args.end(), "pipe:4"), args.end());
    EXPECT_EQ(after(args, "-c:v"), "libx264");
    EXPECT_EQ(after(args, "-c:a"), "aac");
    EXPECT_EQ(args.back(), "file:/tmp/out.mp4");
    // Nothing waits for ffmpeg's keyboard, and stdin stays the program's.
    EXPECT_NE(std::find(args.begin(), args.end(), "-nostdin"), args.end());

    // The lossless flag changes all three choices together: yuv420p keeps one colour sample for
    // four pixels, so exact pictures have to go in as bgr0.
    const auto lossless = host::ffmpegArguments({"/tmp/out.mkv", true}, 22050);
    EXPECT_EQ(after(lossless, "-pix_fmt"), "bgr0");
    EXPECT_EQ(after(lossless, "-c:v"), "ffv1");
    EXPECT_EQ(after(lossless, "-c:a"), "flac");

    // A sound rate of 0 means no sound: the second input and the audio codec must both go, or
    // ffmpeg would be told to read a descriptor that carries nothing.
    const auto silent = host::ffmpegArguments({"/tmp/out.webm", false}, 0);
    EXPECT_EQ(std::count(silent.begin(), silent.end(), "-i"), 1);
    EXPECT_EQ(std::find(silent.begin(), silent.end(), "pipe:4"), silent.end());
    EXPECT_EQ(after(silent, "-c:v"), "libvpx-vp9");
    EXPECT_EQ(std::find(silent.begin(), silent.end(), "-c:a"), silent.end());
}

TEST(RecordingFormat, ARelativeNameThatLooksLikeAnOptionOrAProtocolStaysAFile) {
    // ffmpeg would read a leading dash as an option and "pipe:" or "http:" as a protocol. With
    // /tmp as the current folder, "-y.mp4" has to become "file:/tmp/-y.mp4".
    for (const char* name : {"-y.mp4", "pipe:1.mp4", "http:x.mkv"}) {
        const auto args = host::ffmpegArguments({name, false}, 8000);
        const std::string expected = "file:" + (std::filesystem::current_path() / name).string();
        EXPECT_EQ(args.back(), expected);
        EXPECT_EQ(std::count(args.begin(), args.end(), std::string(name)), 0) << name;
    }
}

}  // namespace
