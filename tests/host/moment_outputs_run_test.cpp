// Moments through the real binary, headless: a clip cut with --start-at is that stretch of the
// whole recording, frame for frame and sample for sample (lossless, through ffmpeg); a moment
// saved with --save-moment opens with --resume to the same picture, with the speed and the
// sound card it was saved with; one whose files differ is refused with the file named.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/host/host_tools.h"
#include "tests/support/test_machine.h"

namespace {

using host_tests::findTool;
using host_tests::runProcess;
using testing_support::readFile;
using testing_support::runBinary;
using testing_support::ScratchFolder;

// Every run that starts from the beginning with this script meets the same keys at the same
// frames, so its outputs can be compared. Runs that end by f1000 take only f100:Up of the keys
// added here. The moment saved at f3200 falls between KP+ at f3100 and Z at f3300, so two keys are
// still to come when it is opened.
const std::string flightKeys =
    std::string(testing_support::passTitleKeys) + ",f100:Up,f2900:Left,f3100:KP+,f3300:Z,f3450:X";

// A video's frames as ffmpeg's per-frame hashes, and its sound as 8-bit samples.
std::vector<std::string> frameHashes(const std::filesystem::path& video) {
    // Only the video stream is mapped, and "-" sends the hash list to standard output, which the
    // loop below reads. If ffmpeg prints nothing the list is empty, and the caller's frame count
    // check fails.
    const auto run = runProcess({"ffmpeg", "-v", "error", "-nostdin", "-i", video.string(), "-map",
                                 "0:v", "-f", "framemd5", "-"},
                                video.parent_path());
    std::vector<std::string> hashes;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        // framemd5 begins with header lines marked '#', which describe the stream and are no
        // frames.
        if (!line.empty() && line[0] != '#') {
            // The hash is the last comma-separated field. The fields before it hold timestamps,
            // which differ between a clip and the whole recording even where the pictures are the
            // same, so they are dropped.
            hashes.push_back(line.substr(line.rfind(',') + 1));
        }
    }
    return hashes;
}
std::string soundBytes(const std::filesystem::path& video) {
    // Raw unsigned samples of one channel: one byte is one sample, silence is 0x80, and no header
    // comes before the first sample. That lets the caller compare the end of one string with the
    // whole of another.
    return runProcess({"ffmpeg", "-v", "error", "-nostdin", "-i", video.string(), "-map", "0:a",
                       "-f", "u8", "-ac", "1", "-"},
                      video.parent_path())
        .out;
}

TEST(MomentOutputs, AClipCutWithStartAtIsThatStretchOfTheWholeRecording) {
    if (!findTool("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    ScratchFolder folder;
    const auto whole = folder.path() / "whole.mkv";
    const auto clip = folder.path() / "clip.mkv";
    // 10 s of the scene while the music plays (it ends some 20 s into the scene).
    const auto wholeRun = runBinary({"--headless", "--keys", flightKeys, "--exit-after", "f1000",
                                     "--record", whole.string(), "--record-lossless"});
    ASSERT_EQ(wholeRun.status, 0) << wholeRun.err;
    const auto clipRun =
        runBinary({"--headless", "--keys", flightKeys, "--start-at", "f300", "--exit-after",
                   "f1000", "--record", clip.string(), "--record-lossless"});
    ASSERT_EQ(clipRun.status, 0) << clipRun.err;

    const auto wholeFrames = frameHashes(whole);
    const auto clipFrames = frameHashes(clip);
    // 10 s at 70 frames a second, from the first frame at or after the moment.
    ASSERT_GE(clipFrames.size(), 699u);
    // From f300 to f1000 is 700 frames; one more or less is allowed at the ends.
    ASSERT_LE(clipFrames.size(), 701u);
    // The clip has to be strictly shorter: the iterator below steps back from the end of the whole
    // recording by the clip's length, and must not pass its beginning.
    ASSERT_GT(wholeFrames.size(), clipFrames.size());
    // Both runs end at f1000, so the two are lined up at their ends. With 700 clip frames, the
    // last 700 of the whole recording are compared, and where the moment lies in it need not be
    // known.
    EXPECT_TRUE(std::equal(clipFrames.begin(), clipFrames.end(),
                           wholeFrames.end() - static_cast<std::ptrdiff_t>(clipFrames.size())));
    const std::string wholeSound = soundBytes(whole);
    const std::string clipSound = soundBytes(clip);
    ASSERT_GT(clipSound.size(), 8000u * 9);
    // This also keeps the unsigned subtraction below from wrapping round.
    ASSERT_GT(wholeSound.size(), clipSound.size());
    EXPECT_EQ(wholeSound.substr(wholeSound.size() - clipSound.size()), clipSound);
    // The music, not silence.
    EXPECT_GT(std::count_if(clipSound.begin(), clipSound.end(), [](char c) { return c != '\x80'; }),
              8000 * 5);
}

TEST(MomentOutputs, ScreenshotsBeginAtTheMomentAndOneBeforeItIsMissed) {
    ScratchFolder folder;
    const auto before = folder.path() / "before.png";
    const auto at = folder.path() / "at.png";
    const auto after = folder.path() / "after.png";
    const auto straight = folder.path() / "straight.png";
    const auto run =
        runBinary({"--headless", "--keys", flightKeys, "--start-at", "f500", "--screenshot",
                   "f400=" + before.string(), "--screenshot", "f500=" + at.string(), "--screenshot",
                   "f600=" + after.string(), "--exit-after", "f600"});
    // The missed screenshot gives the run status 4 but does not stop it: the pictures at f500 and
    // f600 are still written, as checked below.
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_NE(run.err.find(before.string() + " was due before the moment"), std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(before));
    // The reference is a run with the same keys and no --start-at, so the comparison shows that
    // starting at a moment leaves its picture unchanged to the byte.
    ASSERT_EQ(runBinary({"--headless", "--keys", flightKeys, "--screenshot",
                         "f500=" + straight.string(), "--exit-after", "f500"})
                  .status,
              0);
    EXPECT_EQ(readFile(at), readFile(straight));
    EXPECT_TRUE(std::filesystem::exists(after));
    // A moment the run never reaches.
    const auto never = runBinary(
        {"--headless", "--keys", flightKeys, "--start-at", "f900", "--exit-after", "f800"});
    EXPECT_EQ(never.status, 4);
    EXPECT_NE(never.err.find("the run ended before the moment f900"), std::string::npos)
        << never.err;
}

// --stats's line, without the host's share of it.
std::string machineStats(const std::string& err) {
    const auto at = err.find("stats: ");
    if (at == std::string::npos) {
        // Without a stats line the result is empty. Two empty results would compare equal, so the
        // caller also checks that one is not.
        return "";
    }
    // If no newline follows, the count is huge and substr stops at the end of the text.
    const std::string line = err.substr(at, err.find('\n', at) - at);
    const auto host = line.find(", host ");
    const auto loop = line.find(", frame loop ");
    const auto hostRate = line.find(" frames/s host");
    // Three pieces are joined. "stats: A, host B, frame loop C, D frames/s host, E" becomes
    // "stats: A, frame loop C, E". The search from loop + 2 skips the comma that opens the frame
    // loop part, and 14 is the length of " frames/s host". A change to the wording of the stats
    // line has to be followed here.
    return line.substr(0, host) + line.substr(loop, line.find(", ", loop + 2) - loop) +
           line.substr(hostRate + 14);
}

TEST(MomentOutputs, AMomentSavedOpensToTheSamePictureWithItsSpeedAndCard) {
    ScratchFolder folder;
    struct Case {
        const char* name;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"default", {}},
        {"speed 35", {"--speed", "35"}},
        {"no card", {"--sound-card", "none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto moment = folder.path() / (std::string(c.name) + ".moment");
        const auto saved = folder.path() / (std::string(c.name) + "-saved.png");
        const auto opened = folder.path() / (std::string(c.name) + "-opened.png");
        const auto later = folder.path() / (std::string(c.name) + "-later.png");
        const auto laterOpened = folder.path() / (std::string(c.name) + "-later-opened.png");
        std::vector<std::string> args = {"--headless", "--keys", flightKeys, "--stats"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        auto straight = args;
        // The picture at f3200 is the moment itself. The one at f3500 comes after Z at f3300 and X
        // at f3450, and the resumed run is given no --keys, so it can match only if the moment
        // brings the rest of the script too.
        straight.insert(straight.end(), {"--save-moment", "f3200=" + moment.string(),
                                         "--screenshot", "f3200=" + saved.string(), "--screenshot",
                                         "f3500=" + later.string(), "--exit-after", "f3500"});
        const auto first = runBinary(straight);
        ASSERT_EQ(first.status, 0) << first.err;
        const std::string text = readFile(moment);
        EXPECT_TRUE(text.starts_with("# taedquen moment")) << text;
        // A moment stays a short text, far too small for a copy of the machine's memory.
        EXPECT_LT(text.size(), 2048u) << text;
        // Opened without the options: it brings its own.
        const auto resumed = runBinary({"--headless", "--resume", moment.string(), "--stats",
                                        "--screenshot", "f3200=" + opened.string(), "--screenshot",
                                        "f3500=" + laterOpened.string(), "--exit-after", "f3500"});
        ASSERT_EQ(resumed.status, 0) << resumed.err;
        EXPECT_EQ(readFile(opened), readFile(saved));
        EXPECT_EQ(readFile(laterOpened), readFile(later));
        // The same machine time and the same sound to the end.
        EXPECT_EQ(machineStats(resumed.err), machineStats(first.err)) << first.err;
        EXPECT_NE(machineStats(first.err), "");
        // Another speed or card is refused.
        for (const auto& other : std::vector<std::vector<std::string>>{
                 {"--speed", c.options == std::vector<std::string>{"--speed", "35"} ? "70" : "35"},
                 {"--sound-card",
                  c.options.empty() || c.options[0] != "--sound-card" ? "none" : "220,7,1"}}) {
            // Each value differs from the one saved: the default case tries 35 and none, the speed
            // case 70 and none, the case without a card 35 and 220,7,1. No --exit-after is given,
            // as the refusal comes before any frame.
            auto refusedArgs = std::vector<std::string>{"--headless", "--resume", moment.string()};
            refusedArgs.insert(refusedArgs.end(), other.begin(), other.end());
            const auto refused = runBinary(refusedArgs);
            EXPECT_EQ(refused.status, 2) << refused.err;
            EXPECT_NE(refused.err.find(other[0] + " " + other[1] + " is not the"),
                      std::string::npos)
                << refused.err;
        }
    }
}

TEST(MomentOutputs, AMomentWhoseFilesDifferIsRefusedWithTheFileNamed) {
    ScratchFolder drive;
    // The test works on a copy of the drive, because it changes and removes a model below.
    testing_support::copyBundledDriveC(drive, {});
    // The moment lies beside the drive's folder, not in it, so it is no file of drive C. The
    // scratch folder does not cover it, and the test removes it itself at the end.
    const auto moment = drive.path().parent_path() / (drive.path().filename().string() + ".moment");
    const std::string driveOption = "C=" + drive.path().string();
    const auto saved =
        runBinary({"--headless", "--drive", driveOption, "--keys", flightKeys, "--save-moment",
                   "f200=" + moment.string(), "--exit-after", "f200"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    // As it was, it opens.
    EXPECT_EQ(runBinary({"--headless", "--drive", driveOption, "--resume", moment.string(),
                         "--exit-after", "f201"})
                  .status,
              0);
    // A model one byte longer, then gone.
    {
        // The inner scope closes the stream, so the added byte is in the file before the next run
        // reads it.
        std::ofstream model(drive.path() / "TaEdQuen" / "ship.asc", std::ios::app);
        model << ' ';
    }
    const auto changed =
        runBinary({"--headless", "--drive", driveOption, "--resume", moment.string()});
    EXPECT_EQ(changed.status, 2);
    // The file is named by its path on the emulated drive, not by the host's path.
    EXPECT_NE(changed.err.find("\"C:\\TaEdQuen\\ship.asc\""), std::string::npos) << changed.err;
    EXPECT_NE(changed.err.find("differs from the file the run read"), std::string::npos)
        << changed.err;
    std::filesystem::remove(drive.path() / "TaEdQuen" / "ship.asc");
    const auto missing =
        runBinary({"--headless", "--drive", driveOption, "--resume", moment.string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("\"C:\\TaEdQuen\\ship.asc\" is missing"), std::string::npos)
        << missing.err;
    // Never written over a file, which stays as it was.
    const auto again = runBinary({"--headless", "--drive", driveOption, "--save-moment",
                                  "f10=" + moment.string(), "--exit-after", "f10"});
    EXPECT_EQ(again.status, 2);
    // Status 2 is shared with the refusals above, so the message is what shows that the existing
    // file was the reason.
    EXPECT_NE(again.err.find("there is a file of that name already"), std::string::npos)
        << again.err;
    std::filesystem::remove(moment);
}

TEST(MomentOutputs, ABadMomentFileIsRefusedWithItsLine) {
    ScratchFolder folder;
    const auto bad = folder.write("bad.moment", "# taedquen moment\n#: moment f10\n#: speed x\n");
    const auto run = runBinary({"--headless", "--resume", bad.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--resume " + bad.string() + ": line 3: speed takes"), std::string::npos)
        << run.err;
    const auto both = runBinary({"--headless", "--resume", bad.string(), "--start-at", "f1"});
    EXPECT_EQ(both.status, 2);
}

}  // namespace
