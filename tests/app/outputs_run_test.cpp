// The run's output files through the real binary: none over an input or another output,
// each checked before the run, and a write that fails is reported with its reason and a
// status that says so.
#include <gtest/gtest.h>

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
        {{"--screenshot", "f1=" + (drive / "TaEdQuen" / "ship.asc").string()},
         2,
         "is one of the program's input files (C:\\TaEdQuen\\ship.asc)"},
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
        {{"--screenshot", "f1=" + at + "c"}, 2, "cannot write " + at + "c: it is a folder"},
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

}  // namespace
