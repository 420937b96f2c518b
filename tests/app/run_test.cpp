// Runs of the real binary, headless.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/test_machine.h"

namespace {

using testing_support::bundledData;
using testing_support::passTitleKeys;
using testing_support::readFile;
using testing_support::runBinary;
using testing_support::ScratchFolder;

TEST(Launcher, BadOptionsExitWithStatus2AndAClearMessage) {
    const auto run = runBinary({"--speed", "fast"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--speed"), std::string::npos) << run.err;
    EXPECT_EQ(runBinary({"--nope"}).status, 2);
}

TEST(Launcher, HelpAndVersion) {
    const auto help = runBinary({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option :
         {"--drive", "--headless", "--speed", "--keys", "--screenshot", "--stats", "--exit-after",
          "--sound-card", "--audio-out", "--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    const auto version = runBinary({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("taedquen ")) << version.out;
}

TEST(Launcher, MissingSetupFileAsksAndGoesOnOnlyAfterY) {
    // The bundled C: drive without its setup file.
    ScratchFolder drive;
    std::filesystem::copy(testing_support::bundledData() / "c" / "TaEdQuen",
                          drive.path() / "TaEdQuen");
    const std::vector<std::string> args = {"--headless",
                                           "--drive",
                                           "C=" + drive.path().string(),
                                           "--keys",
                                           std::string(passTitleKeys) + ",f3:F10",
                                           "--stats"};
    const auto yes = runBinary(args, "y\n");
    EXPECT_EQ(yes.status, 0);
    EXPECT_TRUE(yes.out.starts_with("C:\\SetupC.ini not found!\nContinue y/n ?\n")) << yes.out;
    EXPECT_NE(yes.err.find("stats: frames 2,"), std::string::npos) << yes.err;
    // With stdin at its end at once, the key script's keys still due (the title keys at
    // 1 s, two spaces) are the reply.
    for (const char* no : {"n\n", "yes\n", "Y \n", ""}) {
        const auto run = runBinary(args, no);
        EXPECT_EQ(run.status, 0) << no;
        EXPECT_EQ(run.out, std::string("C:\\SetupC.ini not found!\nContinue y/n ?") +
                               (*no == '\0' ? "  " : ""))
            << no;
        EXPECT_NE(run.err.find("stats: frames 0,"), std::string::npos) << run.err;
    }
}

TEST(Launcher, SetupFileErrorsThroughTheBinary) {
    ScratchFolder drive;
    std::string text = "heading\r\n";
    const char* values[] = {"1",   "544 ", "7",         "1",    "8000", "209",
                            "211", "320",  "C:\\x.wav", "C:\\", "d:\\", "4"};
    for (const char* v : values) {
        text += std::string("caption\r\n") + v + "\r\n";
    }
    drive.write("SetupC.ini", text);
    const auto run = runBinary({"--headless", "--drive", "C=" + drive.path().string()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\nSetupC.ini Error!\n");
    // The launcher's early word on it, before the run: the same message, and where it is.
    const std::string early =
        "\") will end the demo at its start\n"
        "taedquen:   the demo says: \"SetupC.ini Error!\"\n";
    EXPECT_TRUE(run.err.starts_with("taedquen: C:\\SetupC.ini (\"")) << run.err;
    EXPECT_TRUE(run.err.ends_with(early)) << run.err;

    // The bundled file with its line ends cut to LF: the demo's message on its screen, the
    // cause on stderr, once.
    std::string lfOnly = readFile(bundledData() / "c" / "SetupC.ini");
    std::erase(lfOnly, '\r');
    drive.write("SetupC.ini", lfOnly);
    const auto lf = runBinary({"--headless", "--drive", "C=" + drive.path().string()});
    EXPECT_EQ(lf.status, 0);
    EXPECT_EQ(lf.out, "\nSetupC.ini Error!\n");
    const std::string cause =
        "taedquen: C:\\SetupC.ini has lines that end in LF alone; DOS text files end their "
        "lines with CR LF, so it reads as one long line (unix2dos converts it)\n";
    EXPECT_TRUE(lf.err.ends_with(early + cause)) << lf.err;
    EXPECT_EQ(lf.err.find(cause), lf.err.size() - cause.size()) << lf.err;
}

// The frames and the machine seconds of a run with --stats.
struct RunStats {
    int frames = -1;
    double machineSeconds = -1;
};
RunStats statsOf(const std::string& err) {
    RunStats stats;
    const std::size_t at = err.find("stats: frames ");
    if (at != std::string::npos) {
        std::sscanf(err.c_str() + at, "stats: frames %d, machine %lf s", &stats.frames,
                    &stats.machineSeconds);
    }
    return stats;
}

// The title sequence lasts about 59 s of machine time, the start-up before it 1 s.
TEST(Launcher, TheTitleSequenceAndItsFailures) {
    ScratchFolder noGraphics;
    ScratchFolder driverOnly;
    driverOnly.write("bp/bgi/EGAVGA.GDV",
                     testing_support::readFile(testing_support::bundledData() / "d" / "bp" / "bgi" /
                                               "EGAVGA.GDV"));
    ScratchFolder otherDrive;
    testing_support::copyBundledDriveC(otherDrive, {{23, "e:\\bp\\bgi\\"}});
    const std::string failed =
        "DSP sucsessfully find!\nGraphics driver file not found (EGAVGA.GDV)\n"
        "Edit C:\\SetupC.ini please.\nContinue y/n ?";
    struct Case {
        const char* why;
        std::vector<std::string> args;
        const char* reply;
        std::string out;
        int frames;
        bool sequenceRan;
    };
    const Case cases[] = {
        {"no graphics files, y",
         {"--drive", "D=" + noGraphics.path().string(), "--keys", "f2:F10"},
         "y\n",
         failed + "\n",
         1,
         false},
        {"no graphics files, n",
         {"--drive", "D=" + noGraphics.path().string(), "--keys", "f2:F10"},
         "n\n",
         failed,
         0,
         false},
        {"the graphics folder on a drive that is not mapped, y",
         {"--drive", "C=" + otherDrive.path().string(), "--keys", "f2:F10"},
         "y\n",
         failed + "\n",
         1,
         false},
        // The library draws in its own font, without a message.
        {"no font file",
         {"--drive", "D=" + driverOnly.path().string(), "--keys",
          std::string(passTitleKeys) + ",f2:F10"},
         "",
         "DSP sucsessfully find!\n",
         1,
         true},
        // No key wait takes it: it ends the program at the first frame.
        {"F10 during the logo",
         {"--keys", std::string(passTitleKeys) + ",t30000:F10"},
         "",
         "DSP sucsessfully find!\n",
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A run that misses its F10 ends a little later instead of running on.
        std::vector<std::string> args = {"--headless", "--stats", "--exit-after", "t70000"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = runBinary(args, c.reply);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.out);
        const RunStats stats = statsOf(run.err);
        EXPECT_EQ(stats.frames, c.frames) << run.err;
        if (c.sequenceRan) {
            EXPECT_GT(stats.machineSeconds, 58.0) << run.err;
        } else {
            EXPECT_LT(stats.machineSeconds, 5.0) << "no screen, no fade\n" << run.err;
        }
    }
}

// The pause of 900 delay units starts about 1 ms into the run and ends near 901 ms at the
// default divisor 4 (1 ms a unit), near 3604 ms at divisor 1 (4 ms a unit). Without its
// graphics files the title sequence asks to go on, so the replies show which read took
// which line.
TEST(Launcher, F8DuringThePauseHoldsUntilALineIsRead) {
    ScratchFolder slowDrive;
    testing_support::copyBundledDriveC(slowDrive, {{25, "1"}});
    ScratchFolder noGraphics;
    const std::vector<std::string> headless = {"--headless", "--stats", "--drive",
                                               "D=" + noGraphics.path().string()};
    const std::string slow = "C=" + slowDrive.path().string();
    struct Case {
        const char* why;
        std::vector<std::string> args;
        bool holds;
    };
    const Case cases[] = {
        {"F8 near the end of the pause", {"--keys", "t895:F8,f2:F10"}, true},
        {"F8 near the end of a pause of 4 ms units",
         {"--drive", slow, "--keys", "t3550:F8,f2:F10"},
         true},
        {"another key first", {"--keys", "t100:A,t200:F8,f2:F10"}, false},
        {"F8 after the pause", {"--keys", "t910:F8,f2:F10"}, false},
        {"F8 after a pause of 4 ms units", {"--drive", slow, "--keys", "t3700:F8,f2:F10"}, false},
    };
    const std::string stopped = "\nProgram Stopped! Press Enter To Continue.\n";
    const std::string prompt = "Edit C:\\SetupC.ini please.\nContinue y/n ?\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> args = headless;
        args.insert(args.end(), c.args.begin(), c.args.end());
        testing_support::BinaryRun run;
        if (c.holds) {
            // The lines come only a while after the message: the hold waits for the first.
            const testing_support::TypedRun typed = testing_support::runBinaryTypingAfter(
                args, stopped, "Continue y/n ?", "\ny\n", 300);
            EXPECT_TRUE(typed.shown) << typed.out;
            EXPECT_TRUE(typed.runningWhenTyped) << "the program went on before the line came";
            run = typed;
        } else {
            run = testing_support::runBinary(args, "y\n");
            EXPECT_EQ(run.out.find("Program Stopped!"), std::string::npos) << run.out;
        }
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find(prompt), std::string::npos) << "the y reached the prompt\n"
                                                           << run.out;
        EXPECT_NE(run.err.find("stats: frames 1,"), std::string::npos) << run.err;
    }
}

}  // namespace

namespace {

// The launcher's own ends, each with its status and its line on stderr: a run it ended
// because the demo waited for input that nothing would bring (no key due, stdin at its
// end: the credits wait for a key), a screenshot whose moment never came; the first of
// them wins, and F10 stays the demo's own end.
TEST(Launcher, ItsOwnEndsHaveTheirStatuses) {
    ScratchFolder scratch;
    const std::string shot = (scratch.path() / "late.png").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;  // a line stderr holds
    };
    const Case cases[] = {
        {{}, 3, "taedquen: the program waits for input that nothing will give; ending it\n"},
        {{"--keys", std::string(passTitleKeys) + ",f101:F10", "--screenshot", "f200=" + shot},
         4,
         "taedquen: the run ended before screenshot " + shot + " was due\n"},
        {{"--screenshot", "f200=" + shot}, 3, "was due\n"},
        {{"--keys", std::string(passTitleKeys) + ",f101:F10"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        std::vector<std::string> args = {"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = runBinary(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(shot));
    }
}

}  // namespace
