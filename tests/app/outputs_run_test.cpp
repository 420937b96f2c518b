// The run's output files through the real binary: none over an input or another output,
// each checked before the run, and a write that fails is reported with its reason and a
// status that says so.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/host/host_tools.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::ScratchFolder;

TEST(Outputs, RefusedOrFailedWithTheirReasons) {
    ScratchFolder scratch;
    const auto drive = scratch.path() / "c";
    std::filesystem::copy(testing_support::bundledData() / "c", drive,
                          std::filesystem::copy_options::recursive);
    const auto music = drive / "TaEdQuen" / "blood.wav";
    std::filesystem::create_hard_link(drive / "TaEdQuen" / "sp.asc", scratch.path() / "hard.asc");
    std::filesystem::create_symlink(music, scratch.path() / "soft.wav");
    std::filesystem::copy_file(music, drive / "cover.png");
    std::filesystem::create_directory(scratch.path() / "shots.png");
    const std::string at = scratch.path().string() + "/";

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"--audio-out", music.string()},
         2,
         "--audio-out " + music.string() + " is one of the program's input files " +
             "(C:\\TaEdQuen\\blood.wav)"},
        {{"--screenshot", "f1=" + (drive / "cover.png").string()},
         2,
         "is one of the program's input files (C:\\cover.png)"},
        // A screenshot is a PNG file, by its name too.
        {{"--screenshot", "f10=" + at + "shot.jpg"},
         2,
         "--screenshot " + at + "shot.jpg: the file is written in the PNG format, so its name " +
             "must end in .png"},
        // The same file by another name: a hard link, a symbolic link.
        {{"--audio-out", at + "hard.asc"}, 2, "input files (C:\\TaEdQuen\\sp.asc)"},
        {{"--audio-out", at + "soft.wav"}, 2, "input files (C:\\TaEdQuen\\blood.wav)"},
        {{"--record", at + "x.mkv", "--audio-out", at + "./x.mkv"},
         2,
         "--audio-out " + at + "./x.mkv and --record " + at + "x.mkv are the same file"},
        {{"--screenshot", "f1=" + at + "a.png", "--screenshot", "f2=" + at + "c/../a.png"},
         2,
         "are the same file"},
        // Checked before the run, with the reason.
        {{"--screenshot", "f1=/nonexistent/a.png"},
         2,
         "--screenshot: cannot write /nonexistent/a.png: No such file or directory"},
        {{"--screenshot", "f1=" + at + "shots.png"},
         2,
         "cannot write " + at + "shots.png: it is a folder"},
        {{"--audio-out", "/nonexistent/a.wav"},
         2,
         "--audio-out: cannot create /nonexistent/a.wav: No such file or directory"},
        // A full disk.
        {{"--screenshot", "f2=/dev/full"},
         1,
         "--screenshot: cannot write /dev/full: No space left on device"},
        {{"--audio-out", "/dev/full"},
         1,
         "--audio-out: cannot write /dev/full: No space left on device"},
        {{"--record-keys", (drive / "SetupC.ini").string()},
         2,
         "--record-keys " + (drive / "SetupC.ini").string() +
             " is one of the program's input files (C:\\SetupC.ini)"},
        {{"--record-keys", "/dev/full"}, 1, "--record-keys: cannot write /dev/full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = {"--headless",
                                         "--drive",
                                         "C=" + drive.string(),
                                         "--keys",
                                         testing_support::passTitleKeys,
                                         "--exit-after",
                                         "f3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = testing_support::runBinary(args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // A refused run writes nothing at all.
        if (c.status == 2) {
            EXPECT_EQ(run.out, "");
        }
    }
    for (const char* name :
         {"SetupC.ini", "TaEdQuen/blood.wav", "TaEdQuen/ship.asc", "TaEdQuen/sp.asc"}) {
        EXPECT_EQ(testing_support::readFile(drive / name),
                  testing_support::readFile(testing_support::bundledData() / "c" / name))
            << name;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "a.png"));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "x.mkv"));
}

// Every kind of output alike: one whose open would wait (a FIFO nobody reads), one that is
// an input of the run (the key file, the console font) is refused before anything is
// written, and a refused start leaves every file as it was and makes none.
TEST(Outputs, CheckedAllAlikeBeforeAnyIsMade) {
    ScratchFolder scratch;
    const std::string at = scratch.path().string() + "/";
    ASSERT_EQ(::mkfifo((at + "fifo").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((at + "fifo.mkv").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((at + "fifo.png").c_str(), 0644), 0);
    const std::string keys = "t1000:Space\nt1000:Space\n";
    const std::string kept = "what was there before the run\n";
    const auto keyFile = scratch.write("flight.keys", keys);
    const auto font = scratch.write("font.psf", kept);
    const auto wav = scratch.write("kept.wav", kept);
    const auto fifoMessage = [&](const std::string& option, const std::string& verb,
                                 const std::string& file) {
        return option + ": cannot " + verb + " " + at + file +
               ": it is a pipe (FIFO), which would hold the run until something reads it";
    };
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--audio-out", at + "fifo"}, fifoMessage("--audio-out", "create", "fifo")},
        {{"--record-keys", at + "fifo"}, fifoMessage("--record-keys", "create", "fifo")},
        {{"--screenshot", "t100=" + at + "fifo.png"},
         fifoMessage("--screenshot", "write", "fifo.png")},
        {{"--record", at + "fifo.mkv"}, fifoMessage("--record", "write", "fifo.mkv")},
        {{"--keys", "@" + keyFile.string(), "--record-keys", keyFile.string()},
         "--record-keys " + keyFile.string() + " is the key file of --keys @" + keyFile.string()},
        {{"--console-font", font.string(), "--audio-out", font.string()},
         "--audio-out " + font.string() + " is the console font"},
        // The capture is left as it was, the key file not made, when the run is refused
        // for the key file's folder.
        {{"--audio-out", wav.string(), "--record-keys", at + "none/k.keys"},
         "--record-keys: cannot create " + at + "none/k.keys: No such file or directory"},
        {{"--audio-out", at + "new.wav", "--record-keys", at + "none/k.keys", "--screenshot",
          "t100=" + at + "new.png"},
         "--record-keys: cannot create " + at + "none/k.keys: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A run that waits on a FIFO fails here instead of holding the suite up.
        std::vector<std::string> argv = {
            "timeout",    "20",           testing_support::binaryPath().string(),
            "--headless", "--exit-after", "t2000"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto run = host_tests::runProcess(argv, scratch.path());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "taedquen: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(testing_support::readFile(keyFile), keys);
    EXPECT_EQ(testing_support::readFile(font), kept);
    EXPECT_EQ(testing_support::readFile(wav), kept);
    for (const char* made : {"new.wav", "new.png", "none"}) {
        EXPECT_FALSE(std::filesystem::exists(at + made)) << made;
    }
}

}  // namespace
