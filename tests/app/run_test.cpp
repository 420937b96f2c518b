// Runs of the real binary, headless.
#include <gtest/gtest.h>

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
    for (const char* no : {"n\n", "yes\n", "Y \n", ""}) {
        const auto run = runBinary(args, no);
        EXPECT_EQ(run.status, 0) << no;
        EXPECT_EQ(run.out, "C:\\SetupC.ini not found!\nContinue y/n ?") << no;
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
    EXPECT_EQ(run.err, "");

    // The bundled file with its line ends cut to LF: the demo's message on its screen, the
    // cause on stderr, once.
    std::string lfOnly = readFile(bundledData() / "c" / "SetupC.ini");
    std::erase(lfOnly, '\r');
    drive.write("SetupC.ini", lfOnly);
    const auto lf = runBinary({"--headless", "--drive", "C=" + drive.path().string()});
    EXPECT_EQ(lf.status, 0);
    EXPECT_EQ(lf.out, "\nSetupC.ini Error!\n");
    EXPECT_EQ(lf.err,
              "taedquen: C:\\SetupC.ini has lines that end in LF alone; DOS text files end their "
              "lines with CR LF, so it reads as one long line (unix2dos converts it)\n");
}

TEST(Launcher, F8DuringThePauseHoldsUntilALineIsRead) {
    const std::string title = std::string(",") + passTitleKeys;
    const auto hold = runBinary({"--headless", "--keys", "t100:F8,f2:F10" + title}, "\n");
    EXPECT_EQ(hold.status, 0);
    EXPECT_NE(hold.out.find("\nProgram Stopped! Press Enter To Continue.\n"), std::string::npos)
        << hold.out;
    const auto otherFirst =
        runBinary({"--headless", "--keys", "t100:A,t200:F8,f2:F10" + title}, "\n");
    EXPECT_EQ(otherFirst.status, 0);
    EXPECT_EQ(otherFirst.out.find("Program Stopped!"), std::string::npos) << otherFirst.out;
    const auto afterPause = runBinary({"--headless", "--keys", "t950:F8,f2:F10" + title}, "\n");
    EXPECT_EQ(afterPause.out.find("Program Stopped!"), std::string::npos) << afterPause.out;
}

}  // namespace
