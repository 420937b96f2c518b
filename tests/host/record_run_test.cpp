// --record through the real binary and the real ffmpeg: what players see, the frames
// against headless screenshots of the same machine times, the sound against --audio-out.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/host/display_scaling.h"
#include "tests/host/host_tools.h"
#include "tests/support/test_machine.h"

namespace {

using host_tests::findTool;
using host_tests::runProcess;
using testing_support::passTitleKeys;
using testing_support::runBinary;
using testing_support::ScratchFolder;

#define NEED_TOOL(name)                              \
    if (!findTool(name)) {                           \
        GTEST_SKIP() << name << " is not installed"; \
    }

// ffprobe's key=value lines for one stream.
std::string probe(const std::filesystem::path& file, const std::string& stream,
                  const std::string& entries, bool countFrames = false) {
    std::vector<std::string> args = {"ffprobe", "-v", "error", "-select_streams", stream};
    if (countFrames) {
        args.push_back("-count_frames");
    }
    for (const char* a : {"-show_entries"}) {
        args.push_back(a);
    }
    args.push_back("stream=" + entries);
    for (const char* a : {"-of", "default=noprint_wrappers=1"}) {
        args.push_back(a);
    }
    args.push_back(file.string());
    return runProcess(args, file.parent_path()).out;
}

// Frame n of a video as 640x480 RGB.
pc::DisplayImage frameOf(const std::filesystem::path& video, int n, const ScratchFolder& scratch) {
    const auto raw = scratch.path() / ("frame" + std::to_string(n) + ".rgb");
    runProcess({"ffmpeg", "-v", "error", "-nostdin", "-y", "-i", video.string(), "-vf",
                "select=eq(n\\," + std::to_string(n) + ")", "-vsync", "0", "-frames:v", "1", "-f",
                "rawvideo", "-pix_fmt", "rgb24", raw.string()},
               scratch.path());
    return host_tests::rawRgb(testing_support::readFile(raw), 640, 480);
}

// A PNG screenshot as the recording scales it.
std::vector<uint8_t> scaledScreenshot(const std::filesystem::path& png) {
    std::vector<uint8_t> scaled;
    const auto image = host_tests::readPng(png);
    if (image) {
        host::scaleNearest(*image, 640, 480, scaled);
    }
    return scaled;
}

// The samples of a WAV file's data chunk.
std::string wavSamples(const std::filesystem::path& wav) {
    const std::string bytes = testing_support::readFile(wav);
    const auto data = bytes.find("data");
    return data == std::string::npos ? "" : bytes.substr(data + 8);
}

// The bundled C: drive with the shortest delay unit, so that the title sequence's pauses
// take almost no time and the frame loop starts about 10 s in.
std::filesystem::path quickDrive(const ScratchFolder& scratch) {
    const auto drive = scratch.path() / "c";
    std::filesystem::copy(testing_support::bundledData() / "c", drive,
                          std::filesystem::copy_options::recursive);
    std::string setup = testing_support::readFile(drive / "SetupC.ini");
    const std::string divisor = "this microseconds\r\n4\r\n";
    const auto at = setup.find(divisor);
    if (at != std::string::npos) {
        setup.replace(at, divisor.size(), "this microseconds\r\n4000\r\n");
    }
    std::ofstream(drive / "SetupC.ini", std::ios::binary) << setup;
    return drive;
}

TEST(Record, AHeadlessRunsFramesAndSoundMatchItsScreenshotsAndCapture) {
    NEED_TOOL("ffmpeg");
    NEED_TOOL("ffprobe");
    ScratchFolder scratch;
    const auto video = scratch.path() / "run.mkv";
    const auto wav = scratch.path() / "run.wav";
    const auto title = scratch.path() / "t4987.png";
    const auto scene = scratch.path() / "t12000.png";
    // The title sequence (640x480), then the frame loop (320x200); 70 frames per second of
    // machine time, so frame 350 is at 5 s and frame 840 at 12 s. A frame shows the picture
    // at the last retrace before its time: for frame 350 the one at 4988.2 ms (299 retraces
    // of 59.94 Hz), when the animation step before it had long been drawn.
    const auto run =
        runBinary({"--headless", "--drive", "C=" + quickDrive(scratch).string(), "--keys",
                   passTitleKeys, "--exit-after", "t13000", "--record", video.string(),
                   "--record-lossless", "--screenshot", "t4987=" + title.string(), "--screenshot",
                   "t12000=" + scene.string(), "--audio-out", wav.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto sceneShot = host_tests::readPng(scene);
    ASSERT_TRUE(sceneShot);
    ASSERT_EQ(sceneShot->width, 320) << "the frame loop had not started by 12 s";

    const std::string picture =
        probe(video, "v", "codec_name,width,height,r_frame_rate,nb_read_frames", true);
    EXPECT_NE(picture.find("codec_name=ffv1\n"), std::string::npos) << picture;
    EXPECT_NE(picture.find("width=640\nheight=480\n"), std::string::npos) << picture;
    EXPECT_NE(picture.find("r_frame_rate=70/1\n"), std::string::npos) << picture;
    // Frames 0..910 are due by 13 s.
    EXPECT_NE(picture.find("nb_read_frames=911\n"), std::string::npos) << picture;
    const std::string sound = probe(video, "a", "codec_name,sample_rate,channels");
    EXPECT_NE(sound.find("codec_name=flac\nsample_rate=8000\nchannels=1\n"), std::string::npos)
        << sound;

    for (const auto& [frame, shot] : {std::pair{350, title}, std::pair{840, scene}}) {
        const auto expected = scaledScreenshot(shot);
        ASSERT_FALSE(expected.empty()) << shot;
        EXPECT_TRUE(frameOf(video, frame, scratch).rgb == expected) << "frame " << frame;
    }

    // The card's samples, after the silence before the first block, exactly as captured;
    // silence pads the sound to the end of the last frame.
    const auto decoded = scratch.path() / "sound.u8";
    runProcess({"ffmpeg", "-v", "error", "-nostdin", "-i", video.string(), "-map", "0:a", "-f",
                "u8", "-ac", "1", decoded.string()},
               scratch.path());
    const std::string track = testing_support::readFile(decoded);
    const std::string captured = wavSamples(wav);
    ASSERT_GT(captured.size(), 8000u * 12);
    EXPECT_EQ(track.size(), (911 * 8000 + 69) / 70);
    std::size_t offset = std::string::npos;
    for (std::size_t o = 0; o < 800 && o + captured.size() <= track.size(); ++o) {
        if (track.compare(o, captured.size(), captured) == 0) {
            offset = o;
            break;
        }
    }
    ASSERT_NE(offset, std::string::npos) << "the capture is not in the recording";
    EXPECT_EQ(track.substr(0, offset), std::string(offset, '\x80'));
    const std::size_t tail = offset + captured.size();
    EXPECT_EQ(track.substr(tail), std::string(track.size() - tail, '\x80'));
}

// The gray levels that ffmpeg's conversion gives the given 8-bit RGB colours.
std::vector<uint8_t> grayLevels(const std::vector<std::array<uint8_t, 3>>& colours,
                                const ScratchFolder& scratch) {
    std::string rgb;
    for (const auto& c : colours) {
        rgb.append(reinterpret_cast<const char*>(c.data()), 3);
    }
    const auto in = scratch.write("colours.rgb", rgb);
    const auto out = scratch.path() / "colours.gray";
    runProcess({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24",
                "-s", std::to_string(colours.size()) + "x1", "-i", in.string(), "-f", "rawvideo",
                "-pix_fmt", "gray", out.string()},
               scratch.path());
    const std::string gray = testing_support::readFile(out);
    return {gray.begin(), gray.end()};
}

// The title sequence's animations as recorded: every frame from the first whole picture of
// the three words to the last shows all three (no black frame, none half drawn), and every
// frame of the scene after them is a whole frame of the loop.
TEST(Record, TheAnimationsAndTheSceneRecordOnlyWholePictures) {
    NEED_TOOL("ffmpeg");
    ScratchFolder scratch;
    const auto video = scratch.path() / "run.mkv";
    constexpr int sceneFrames = 30;
    std::vector<std::string> args = {
        "--headless",   "--drive",          "C=" + quickDrive(scratch).string(), "--keys",
        passTitleKeys,  "--exit-after",     "f" + std::to_string(sceneFrames),   "--record",
        video.string(), "--record-lossless"};
    for (int frame = 1; frame <= sceneFrames; ++frame) {
        args.push_back("--screenshot");
        args.push_back("f" + std::to_string(frame) + "=" +
                       (scratch.path() / ("f" + std::to_string(frame) + ".png")).string());
    }
    const auto run = runBinary(args);
    ASSERT_EQ(run.status, 0) << run.err;

    // Grey, red and blue at the top of the fade (6-bit 48, 32, 32 widened), in gray.
    const auto levels = grayLevels({{0, 0, 0}, {195, 195, 195}, {130, 0, 0}, {0, 0, 130}}, scratch);
    ASSERT_EQ(levels.size(), 4u);
    const auto gray = scratch.path() / "run.gray";
    runProcess({"ffmpeg", "-v", "error", "-nostdin", "-i", video.string(), "-f", "rawvideo",
                "-pix_fmt", "gray", gray.string()},
               scratch.path());
    std::ifstream frames(gray, std::ios::binary);
    enum class Look { black, whole, other };
    std::vector<Look> looks;
    std::string frame(640 * 480, '\0');
    while (frames.read(frame.data(), static_cast<std::streamsize>(frame.size()))) {
        std::array<std::size_t, 4> counts{};
        std::size_t others = 0;
        for (char c : frame) {
            const auto v = static_cast<uint8_t>(c);
            const auto at = std::find(levels.begin(), levels.end(), v);
            at == levels.end() ? ++others : ++counts[static_cast<std::size_t>(at - levels.begin())];
        }
        const bool allThree = counts[1] > 100 && counts[2] > 100 && counts[3] > 100;
        looks.push_back(counts[0] == frame.size() ? Look::black
                        : allThree && others == 0 ? Look::whole
                                                  : Look::other);
    }
    const auto first = std::find(looks.begin(), looks.end(), Look::whole);
    const auto last = std::find(looks.rbegin(), looks.rend(), Look::whole).base();
    ASSERT_NE(first, looks.end());
    // 480 steps at 59.94 Hz and the pause before the last animation, at 70 frames a second.
    EXPECT_GT(last - first, 550);
    EXPECT_EQ(std::count(first, last, Look::black), 0);
    EXPECT_EQ(std::count(first, last, Look::other), 0);

    // The scene: from the loop's first frame on, each recorded frame is one of the loop's.
    std::vector<std::vector<uint8_t>> loopFrames;
    for (int n = 1; n <= sceneFrames; ++n) {
        loopFrames.push_back(scaledScreenshot(scratch.path() / ("f" + std::to_string(n) + ".png")));
        ASSERT_FALSE(loopFrames.back().empty()) << "frame " << n;
    }
    const auto tail = scratch.path() / "tail.rgb";
    const auto afterAnimations = std::to_string(last - looks.begin());
    runProcess({"ffmpeg", "-v", "error", "-nostdin", "-i", video.string(), "-vf",
                "select=gte(n\\," + afterAnimations + ")", "-vsync", "0", "-f", "rawvideo",
                "-pix_fmt", "rgb24", tail.string()},
               scratch.path());
    std::ifstream tailFrames(tail, std::ios::binary);
    std::vector<uint8_t> picture(640 * 480 * 3);
    int scene = 0;
    while (tailFrames.read(reinterpret_cast<char*>(picture.data()),
                           static_cast<std::streamsize>(picture.size()))) {
        const bool ofTheLoop =
            std::find(loopFrames.begin(), loopFrames.end(), picture) != loopFrames.end();
        if (scene > 0 || ofTheLoop) {
            EXPECT_TRUE(ofTheLoop) << "scene frame " << scene;
            ++scene;
        }
    }
    EXPECT_GE(scene, sceneFrames - 2);
}

TEST(Record, AnMp4PlaysAsH264AndAac) {
    NEED_TOOL("ffmpeg");
    NEED_TOOL("ffprobe");
    ScratchFolder scratch;
    const auto video = scratch.path() / "short.mp4";
    const auto run = runBinary({"--headless", "--exit-after", "t3000", "--record", video.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string picture = probe(video, "v", "codec_name,pix_fmt,r_frame_rate");
    EXPECT_EQ(picture, "codec_name=h264\npix_fmt=yuv420p\nr_frame_rate=70/1\n");
    EXPECT_EQ(probe(video, "a", "codec_name,sample_rate"), "codec_name=aac\nsample_rate=8000\n");
    const auto duration = runProcess({"ffprobe", "-v", "error", "-show_entries", "format=duration",
                                      "-of", "csv=p=0", video.string()},
                                     scratch.path())
                              .out;
    EXPECT_NEAR(std::stod(duration), 3.0, 0.05) << duration;
}

// Runs that end before the card plays anything, or at once: the file holds their frames
// and a silent track (none without a card), written as soon as the run ends.
TEST(Record, AShortRunGivesItsFramesAndASilentTrackAtOnce) {
    NEED_TOOL("ffmpeg");
    NEED_TOOL("ffprobe");
    ScratchFolder scratch;
    const auto noSetup = scratch.path() / "no-setup";
    std::filesystem::create_directories(noSetup);
    // The missing setup file's prompt, declined at 0.3 s (the card not yet set up); stdin
    // stays open, as a terminal nobody types into.
    const std::vector<std::string> declined = {"--drive", "C=" + noSetup.string(), "--keys",
                                               "t300:n,t300:Enter"};
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* file;
        const char* video;
        const char* sound;  // "" for no track
        int frames;
    };
    const Case cases[] = {
        // 22 frames to 0.3 s, then a second of the prompt's screen.
        {"declined, lossless", declined, "declined.mkv", "ffv1", "flac", 92},
        {"declined, lossy", declined, "declined.mp4", "h264", "aac", 92},
        {"ended at 0 s", {"--exit-after", "t0"}, "at0.webm", "vp9", "opus", 1},
        {"no card, lossless",
         {"--sound-card", "none", "--exit-after", "t300"},
         "nocard.mkv",
         "ffv1",
         "",
         22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto video = scratch.path() / c.file;
        std::vector<std::string> args = {"--headless", "--record", video.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (video.extension() == ".mkv") {
            args.push_back("--record-lossless");
        }
        const auto run = runBinary(args, "", true);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(probe(video, "v", "codec_name,nb_read_frames", true),
                  "codec_name=" + std::string(c.video) +
                      "\nnb_read_frames=" + std::to_string(c.frames) + "\n");
        const std::string sound = probe(video, "a", "codec_name");
        EXPECT_EQ(sound, *c.sound == '\0' ? "" : "codec_name=" + std::string(c.sound) + "\n");
    }
}

// A run that ends on a message of its own: the recording's last second (70 frames) shows
// the screen with the program's last writes (the reply's echo, the message written just
// before the end), though no retrace came between them and the end.
TEST(Record, ARunEndingOnAMessageShowsItForTheLastSecond) {
    NEED_TOOL("ffmpeg");
    NEED_TOOL("ffprobe");
    const auto glyphs = host_tests::psfGlyphs();
    if (!glyphs) {
        GTEST_SKIP() << "needs console-data's " << host_tests::consoleFontFile;
    }
    ScratchFolder scratch;
    const auto noSetup = scratch.path() / "no-setup";
    const auto noShip = scratch.path() / "no-ship";
    const auto noGraphics = scratch.path() / "no-graphics";
    std::filesystem::create_directories(noSetup);
    std::filesystem::create_directories(noGraphics);
    std::filesystem::copy(testing_support::bundledData() / "c", noShip,
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove(noShip / "TaEdQuen" / "ship.asc");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> rows;  // the screen's first rows; the cursor below them
    };
    const Case cases[] = {
        {"a declined prompt",
         {"--drive", "C=" + noSetup.string(), "--keys", "t300:n,t300:Enter"},
         {"C:\\SetupC.ini not found!", "Continue y/n ?n"}},
        // Without a graphics driver the title sequence is left out after y.
        {"a missing model file",
         {"--drive", "C=" + noShip.string(), "--drive", "D=" + noGraphics.string(), "--keys",
          "t3000:y,t3000:Enter"},
         {"", "CRITCAL ERROR. File C:\\TaEdQuen\\ship.asc not found."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto video = scratch.path() / "end.mkv";
        std::vector<std::string> args = {"--headless", "--record", video.string(),
                                         "--record-lossless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = runBinary(args, "", true);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string count = probe(video, "v", "nb_read_frames", true);
        const int frames = std::stoi(count.substr(count.find('=') + 1));
        ASSERT_GT(frames, 71) << count;

        // The rows of text, as the recording scales the 720x400 screen to 640x480; the
        // cursor's row blinks and is left out.
        const int rowsHigh = static_cast<int>(c.rows.size()) * 16 * 480 / 400;
        std::vector<uint8_t> expected;
        host::scaleNearest(host_tests::expectedScreen(*glyphs, c.rows, 0, 2), 640, 480, expected);
        expected.resize(static_cast<std::size_t>(640 * rowsHigh * 3));
        const auto tail = scratch.path() / "tail.rgb";
        runProcess({"ffmpeg", "-v", "error", "-nostdin", "-y", "-i", video.string(), "-vf",
                    "select=gte(n\\," + std::to_string(frames - 71) + ")", "-vsync", "0", "-f",
                    "rawvideo", "-pix_fmt", "rgb24", tail.string()},
                   scratch.path());
        const std::string bytes = testing_support::readFile(tail);
        const std::size_t frameBytes = 640 * 480 * 3;
        ASSERT_EQ(bytes.size(), 71 * frameBytes);
        for (int n = 0; n < 71; ++n) {
            const std::string_view rows(bytes.data() + n * frameBytes, expected.size());
            const bool shown =
                rows ==
                std::string_view(reinterpret_cast<const char*>(expected.data()), expected.size());
            // The frame before the last second still shows the screen of the last retrace.
            EXPECT_EQ(shown, n > 0) << "frame " << frames - 71 + n << " of " << frames;
        }
    }
}

TEST(Record, ANameLikeAnOptionOrAProtocolIsJustAFile) {
    NEED_TOOL("ffmpeg");
    NEED_TOOL("ffprobe");
    ScratchFolder scratch;
    const std::string name = "-y pipe:1.mkv";
    const auto run = runProcess({testing_support::binaryPath().string(), "--headless",
                                 "--exit-after", "t500", "--record", name},
                                scratch.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "DSP sucsessfully find!\n");
    EXPECT_NE(probe(scratch.path() / name, "v", "width").find("width=640"), std::string::npos);
}

TEST(Record, WithoutFfmpegItSaysSoAndTheRunNeverStarts) {
    ScratchFolder scratch;
    const auto video = scratch.path() / "never.mp4";
    const auto run = runProcess(
        {testing_support::binaryPath().string(), "--headless", "--record", video.string()},
        scratch.path(), {{"PATH", scratch.path().string()}});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--record needs ffmpeg"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(video));
}

TEST(Record, AnFfmpegThatFailsEndsTheRecordingWithStatus1AndNoHang) {
    ScratchFolder scratch;
    const auto fake = scratch.write("bin/ffmpeg", "#!/bin/sh\necho 'cannot encode' >&2\nexit 1\n");
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    const auto run = runProcess({testing_support::binaryPath().string(), "--headless",
                                 "--exit-after", "t30000", "--record", "x.mp4"},
                                scratch.path(), {{"PATH", (scratch.path() / "bin").string()}});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot encode"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("ffmpeg failed with exit status 1"), std::string::npos) << run.err;
}

TEST(Record, AFileThatCannotBeWrittenIsRefusedBeforeTheRun) {
    NEED_TOOL("ffmpeg");
    const auto run = runBinary({"--headless", "--record", "/nonexistent/folder/x.mp4"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("cannot write /nonexistent/folder/x.mp4"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(Record, AStalledFfmpegHoldsNothingUpTheSignalsEndTheRun) {
    // An ffmpeg that stops itself at once: it never reads, never ends. The first SIGTERM
    // ends the run through the program's exit; the second gives up the finish.
    ScratchFolder scratch;
    const auto fake = scratch.write("bin/ffmpeg", "#!/bin/sh\nkill -STOP $$\n");
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    host_tests::Process run({testing_support::binaryPath().string(), "--headless", "--keys",
                             passTitleKeys, "--exit-after", "f2100", "--record", "x.mp4"},
                            scratch.path(), {{"PATH", (scratch.path() / "bin").string()}});
    // Until the run's ffmpeg has stopped itself: the recording is under way.
    const auto ffmpegStopped = [&] {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string stat = testing_support::readFile(entry.path() / "stat");
            const auto close = stat.rfind(')');
            int ppid = 0;
            char state = 0;
            if (close != std::string::npos &&
                std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 &&
                ppid == run.pid() && state == 'T') {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(host_tests::waitUntil(ffmpegStopped, std::chrono::seconds(60)));
    ::kill(run.pid(), SIGTERM);
    // The first request reaches the finish within a poll of the pipes (a few ms), which
    // nothing outside the process can see: the second comes well after.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ::kill(run.pid(), SIGTERM);
    const auto result = run.wait();
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("--record x.mp4: ended by a signal before ffmpeg had"),
              std::string::npos)
        << result.err;
}

}  // namespace
