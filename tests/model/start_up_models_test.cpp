// The models at start-up of the real binary, headless.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_machine.h"

namespace {

using testing_support::bundledData;
using testing_support::passTitleKeys;
using testing_support::runBinary;
using testing_support::ScratchFolder;

std::vector<std::string> headlessRun(const std::string& cDrive) {
    // The F10 entry is joined by a comma to the keys that pass the title, making one key script.
    // The --stats option yields the "stats: frames" line on stderr that both tests look for.
    std::vector<std::string> args = {"--headless", "--keys", std::string(passTitleKeys) + ",f3:F10",
                                     "--stats"};
    // An empty cDrive leaves the option out, so the binary runs with its own default for drive C.
    if (!cDrive.empty()) {
        args.insert(args.end(), {"--drive", "C=" + cDrive});
    }
    return args;
}

TEST(StartUpModels, TheBundledModelsLoadAndTheFrameLoopRuns) {
    const auto run = runBinary(headlessRun(""));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.find("CRITCAL"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Error"), std::string::npos) << run.out;
    // Two frames show that the program got past loading; the failing runs below must report 0
    // instead.
    EXPECT_NE(run.err.find("stats: frames 2,"), std::string::npos) << run.err;
}

TEST(StartUpModels, AModelFileItCannotUseEndsTheRunWithItsMessage) {
    struct Case {
        const char* file;
        const char* replacement;  // nullptr: the file is missing
        const char* ending;
        const char* note = "";  // the launcher's line on stderr naming the cause
    };
    // The malformed files fail at different depths: "X: 1" has a blank before its number, the bare
    // heading is followed by 0 of 104 vertices, and the last file has its heading but no CR, so
    // the heading is not recognised.
    const Case cases[] = {
        {"ship.asc", nullptr, "\nCRITCAL ERROR. File C:\\TaEdQuen\\ship.asc not found.\n"},
        {"sp.asc", nullptr, "\nCRITCAL ERROR. File C:\\TaEdQuen\\sp.asc not found.\n"},
        {"sp.asc", "Vertex list:\r\nX: 1 Y:0 Z:0\r\n", "Error in converted string :1\n"},
        {"ship.asc", "Vertex list:\r\n",
         "Error in model file C:\\TaEdQuen\\ship.asc: the file ends after 0 of the 104 "
         "vertex lines; it must hold 104 vertex lines and 204 face lines.\n"},
        {"sp.asc", "Vertex list:\nX:1 Y:0 Z:0\n",
         "Error in model file C:\\TaEdQuen\\sp.asc: no line \"Vertex list:\" found; it must "
         "hold 114 vertex lines and 224 face lines.\n",
         "taedquen: C:\\TaEdQuen\\sp.asc has lines that end in LF alone"},
    };
    for (const Case& c : cases) {
        ScratchFolder drive;
        // A fresh copy of the whole drive for each case keeps the other files intact, so the file
        // named in the case is the one difference.
        std::filesystem::copy(bundledData() / "c", drive.path(),
                              std::filesystem::copy_options::recursive);
        const auto model = drive.path() / "TaEdQuen" / c.file;
        std::filesystem::remove(model);
        if (c.replacement != nullptr) {
            drive.write(std::string("TaEdQuen/") + c.file, c.replacement);
        }
        const auto run = runBinary(headlessRun(drive.path().string()));
        EXPECT_EQ(run.status, 0) << c.ending;
        // Matching the end allows earlier output but nothing after the message.
        EXPECT_TRUE(run.out.ends_with(c.ending)) << run.out;
        // An empty note is found at position 0, so this check passes by itself for those cases.
        // The next one does the work there: "LF alone" must appear exactly when the case has a
        // note.
        EXPECT_NE(run.err.find(c.note), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("LF alone") != std::string::npos, *c.note != 0) << run.err;
        EXPECT_NE(run.err.find("stats: frames 0,"), std::string::npos) << run.err;
    }
}

}  // namespace
