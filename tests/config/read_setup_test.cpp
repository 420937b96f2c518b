/*
 * Feeds setup files to the setup reader on a test machine and checks the exit status, the console
 * text and the settings left behind. Each case builds a file from twelve values, usually the
 * defaults with one replaced, and passes it to a helper that maps a scratch folder as drive C and
 * runs the reader. The reader leaves its result in a global, which the helper copies out before it
 * returns. An empty status means that the reader came back; a status of 0 means that it ended the
 * program.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "config/settings.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::ScratchFolder;
using testing_support::TestMachine;

using Values = std::array<std::string, 12>;
const Values defaultValues = {"1",
                              "544",
                              "7",
                              "1",
                              "8000",
                              "209",
                              "211",
                              "320",
                              "C:\\TaEdQuen\\blood.wav",
                              "C:\\TaEdQuen\\",
                              "d:\\bp\\bgi\\",
                              "4"};

// Line 1, then each value on the line below its caption: 25 lines, each with its line end.
std::string setupText(const Values& values, const std::string& lineEnd = "\r\n") {
    std::string text = "heading" + lineEnd;
    for (const std::string& value : values) {
        text += "caption" + lineEnd + value + lineEnd;
    }
    return text;
}

struct SetupRun {
    std::optional<int> status;
    std::string output;
    config::Settings settings;
};

// Empty text creates no file at all, so it stands for a missing setup file, not an empty one. The
// replies are the console lines waiting to be read; without them the input is at its end.
SetupRun readSetupFrom(const std::string& fileText, std::deque<std::string> replies = {}) {
    TestMachine t;
    ScratchFolder folder;
    if (!fileText.empty()) {
        folder.write("SETUPC.INI", fileText);
    }
    t.machine.files().mapDrive('C', folder.path());
    t.console.input = std::move(replies);
    SetupRun run;
    run.status = t.run(config::readSetup);
    run.output = t.console.output;
    // Copied even when the program was ended, so check the status before relying on the settings.
    run.settings = config::settings;
    return run;
}

// Compares field by field, so a field missing from this list could differ without failing a test.
bool sameSettings(const config::Settings& a, const config::Settings& b) {
    return a.soundEnabled == b.soundEnabled && a.basePort == b.basePort && a.irq == b.irq &&
           a.dmaChannel == b.dmaChannel && a.sampleRate == b.sampleRate &&
           a.speakerOnCommand == b.speakerOnCommand && a.speakerOffCommand == b.speakerOffCommand &&
           a.bufferSize == b.bufferSize && a.musicPath == b.musicPath.view() &&
           a.modelDirectory == b.modelDirectory.view() && a.bgiDirectory == b.bgiDirectory.view() &&
           a.delayDivisor == b.delayDivisor;
}

TEST(ReadSetup, TheDefaultValuesFileGivesTheDefaults) {
    const SetupRun run = readSetupFrom(setupText(defaultValues));
    EXPECT_FALSE(run.status);
    EXPECT_TRUE(sameSettings(run.settings, config::defaultSettings()));
    const config::Settings d = config::defaultSettings();
    EXPECT_EQ(d.musicPath, "C:\\TaEdQuen\\blood.wav");
    EXPECT_EQ(d.modelDirectory, "C:\\TaEdQuen\\");
    // The same numbers as the file's decimal 544 and, below, 209.
    EXPECT_EQ(d.basePort, 0x220);
    EXPECT_EQ(d.speakerOnCommand, 0xD1);
}

TEST(ReadSetup, NumericValuesKeepTheirLow16Or8Bits) {
    struct Case {
        // Counts from 0 as an index into the values; the failure message adds 1.
        int field;
        const char* text;
        std::function<bool(const config::Settings&)> check;
    };
    // A dollar sign marks hexadecimal, and leading spaces are accepted. Values too wide are cut,
    // not refused: 263 is 256 + 7, so its low 8 bits give 7, and 65536 has 16 zero low bits, so it
    // turns sound off. Any other nonzero number, even -1, turns it on. Text values keep their
    // trailing space and may be empty.
    const Case cases[] = {
        {1, "$220", [](auto& s) { return s.basePort == 544; }},
        {5, "$d1", [](auto& s) { return s.speakerOnCommand == 209; }},
        {5, "$D1", [](auto& s) { return s.speakerOnCommand == 209; }},
        {7, "   320", [](auto& s) { return s.bufferSize == 320; }},
        {0, "0", [](auto& s) { return !s.soundEnabled; }},
        {0, "-1", [](auto& s) { return s.soundEnabled; }},
        {0, "2", [](auto& s) { return s.soundEnabled; }},
        {0, "65536", [](auto& s) { return !s.soundEnabled; }},
        {2, "263", [](auto& s) { return s.irq == 7; }},
        {3, "-1", [](auto& s) { return s.dmaChannel == 255; }},
        {4, "$FFFFFFFF", [](auto& s) { return s.sampleRate == 65535; }},
        {8, "C:\\music.wav ", [](auto& s) { return s.musicPath == "C:\\music.wav "; }},
        {9, "", [](auto& s) { return s.modelDirectory.empty(); }},
        {11, "0", [](auto& s) { return s.delayDivisor == 0; }},
    };
    for (const Case& c : cases) {
        Values values = defaultValues;
        values[static_cast<std::size_t>(c.field)] = c.text;
        const SetupRun run = readSetupFrom(setupText(values));
        EXPECT_FALSE(run.status) << c.text;
        EXPECT_TRUE(c.check(run.settings)) << "field " << c.field + 1 << " \"" << c.text << '"';
    }
}

TEST(ReadSetup, ABadValueEndsWithTheErrorThroughFatalExit) {
    struct Case {
        std::string file;
        const char* why;
    };
    // Trailing spaces are refused in a number, although leading ones are accepted.
    Values trailingSpace = defaultValues;
    trailingSpace[1] = "544 ";
    Values word = defaultValues;
    word[2] = "seven";
    Values empty = defaultValues;
    empty[11] = "";
    const Case cases[] = {
        {setupText(trailingSpace), "trailing space"},
        {setupText(word), "not a number"},
        {setupText(empty), "empty numeric line"},
        {setupText(defaultValues, "\n"), "LF-only lines are one long line"},
        {"heading\r\ncaption\r\n1\r\n", "file ends early"},
    };
    for (const Case& c : cases) {
        const SetupRun run = readSetupFrom(c.file);
        // An empty status does not equal 0, so this also fails if the reader returns normally
        // after a bad value.
        EXPECT_EQ(run.status, 0) << c.why;
        EXPECT_EQ(run.output, "\nSetupC.ini Error!\n") << c.why;
    }
}

TEST(ReadSetup, AFileOf25LinesIsRead) {
    const std::string lines25 = setupText(defaultValues);
    struct Case {
        std::string file;
        const char* why;
    };
    const Case cases[] = {
        {lines25.substr(0, lines25.size() - 2), "the last line without its line end"},
        {lines25 + "\x1A", "then Ctrl-Z"},
        {lines25 + "end of setup\r\n", "with a line 26"},
        {lines25 + "\r\nseven\r\n$$\r\n", "lines after line 26 are never read"},
    };
    for (const Case& c : cases) {
        const SetupRun run = readSetupFrom(c.file);
        EXPECT_FALSE(run.status) << c.why;
        EXPECT_EQ(run.output, "") << c.why;
        EXPECT_TRUE(sameSettings(run.settings, config::defaultSettings())) << c.why;
    }
}

TEST(ReadSetup, AMissingFileAsksAndGoesOnWithTheDefaultsOnlyAfterY) {
    for (const char* yes : {"y", "Y"}) {
        const SetupRun run = readSetupFrom("", {yes});
        EXPECT_FALSE(run.status);
        EXPECT_EQ(run.output, "C:\\SetupC.ini not found!\nContinue y/n ?\n");
        EXPECT_TRUE(sameSettings(run.settings, config::defaultSettings()));
    }
    // Only a lone y or Y counts: a longer word, a trailing space or an empty line ends the
    // program. The line break after the question is printed only when the run goes on.
    for (const char* no : {"n", "N", "yes", "Y ", ""}) {
        const SetupRun run = readSetupFrom("", {no});
        EXPECT_EQ(run.status, 0) << '"' << no << '"';
        EXPECT_EQ(run.output, "C:\\SetupC.ini not found!\nContinue y/n ?") << no;
    }
    // No reply at all, unlike the empty line above, also ends the program.
    const SetupRun endOfInput = readSetupFrom("", {});
    EXPECT_EQ(endOfInput.status, 0);
}

}  // namespace
