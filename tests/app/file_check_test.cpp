// The launcher's early look at the demo's files: each kind of trouble named with its DOS
// path and host file before the run, nothing when all is well, and the demo's own run
// unchanged by it.
#include "app/file_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "tests/host/host_tools.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScratchFolder;

// A copy of the bundled drives that a case spoils.
struct Drives {
    ScratchFolder scratch;
    fs::path c = scratch.path() / "c";
    fs::path d = scratch.path() / "d";
    Drives() {
        fs::copy(testing_support::bundledData() / "c", c, fs::copy_options::recursive);
        fs::copy(testing_support::bundledData() / "d", d, fs::copy_options::recursive);
    }
    std::vector<host::MappedDrive> mapped() const { return {{'C', c}, {'D', d}}; }
};

void replaceText(const fs::path& file, const std::string& from, const std::string& to) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.replace(text.find(from), from.size(), to);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

fs::path graphFolder(const Drives& drives) {
    return drives.d / "bp" / "bgi";
}

struct Case {
    const char* what;
    std::function<void(const Drives&)> spoil;
    // What the one line names, in order; empty for no line.
    std::vector<std::string> says;
};

TEST(FileCheck, NamesEachTroubleWithItsDosPathAndHostFile) {
    const std::vector<Case> cases = {
        {"all well", [](const Drives&) {}, {}},
        {"a broken ship",
         [](const Drives& d) {
             replaceText(d.c / "TaEdQuen" / "ship.asc", "Vertex 4:  X:", "Vertex 4:  Q:");
         },
         {"C:\\TaEdQuen\\ship.asc (\"", "ship.asc\")", "will end the demo after its title sequence",
          "the demo says:", "no \"X:\" in the line of vertex 4"}},
        {"no sp model",
         [](const Drives& d) { fs::remove(d.c / "TaEdQuen" / "sp.asc"); },
         {"C:\\TaEdQuen\\sp.asc is missing (drive C: is \"", "after its title sequence",
          "CRITCAL ERROR. File"}},
        {"no setup file",
         [](const Drives& d) { fs::remove(d.c / "SetupC.ini"); },
         {"C:\\SetupC.ini is missing (drive C: is \"", "Continue y/n ?"}},
        {"a setup file with LF line ends",
         [](const Drives& d) {
             std::string text;
             {
                 std::ifstream in(d.c / "SetupC.ini", std::ios::binary);
                 text.assign(std::istreambuf_iterator<char>(in), {});
             }
             std::erase(text, '\r');
             std::ofstream(d.c / "SetupC.ini", std::ios::binary | std::ios::trunc) << text;
         },
         {"C:\\SetupC.ini (\"", "will end the demo at its start", "SetupC.ini Error!"}},
        {"no music",
         [](const Drives& d) { fs::remove(d.c / "TaEdQuen" / "blood.wav"); },
         {"the music C:\\TaEdQuen\\blood.wav is missing (drive C: is ", "Continue y/n ?"}},
        {"no graphics driver",
         [](const Drives& d) { fs::remove(graphFolder(d) / "EGAVGA.GDV"); },
         {"the graphics driver d:\\bp\\bgi\\EGAVGA.GDV is missing (drive d: is ", "Continue y/n ?",
          "the demo says:"}},
        {"no triplex font",
         [](const Drives& d) { fs::remove(graphFolder(d) / "rowmant.jhf"); },
         {"the triplex font d:\\bp\\bgi\\ROWMANT.JHF is missing (drive d: is ", "built-in font",
          "the demo says:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drives drives;
        c.spoil(drives);
        const std::vector<std::string> lines = app::checkDemoFiles(drives.mapped(), true);
        if (c.says.empty()) {
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        // The trouble's line, and the demo's words on a line of their own.
        ASSERT_GE(lines.size(), 1u);
        ASSERT_LE(lines.size(), 2u);
        const std::string said = lines[0] + "\n" + (lines.size() > 1 ? lines[1] : "");
        std::size_t at = 0;
        for (const std::string& part : c.says) {
            at = said.find(part, at);
            ASSERT_NE(at, std::string::npos) << part << "\n in: " << said;
        }
    }
}

TEST(FileCheck, ARunSaysItBeforeTheDemoAndTheDemoStillSaysItsOwn) {
    Drives drives;
    replaceText(drives.c / "TaEdQuen" / "ship.asc", "Vertex 4:  X:", "Vertex 4:  Q:");
    const auto run =
        host_tests::runProcess({testing_support::binaryPath().string(), "--headless", "--drive",
                                "C=" + drives.c.string(), "--keys", "t1000:Space,t1000:Space"},
                               drives.scratch.path());
    EXPECT_EQ(run.status, 0) << run.err;
    // The first thing on stderr, before the demo's first word.
    EXPECT_EQ(run.err.rfind("taedquen: C:\\TaEdQuen\\ship.asc (\"", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("TaEdQuen/ship.asc\") will end the demo after its title sequence\n"),
              std::string::npos)
        << run.err;
    // The demo's own message, where it always came: on the way out, after the titles.
    EXPECT_NE(run.out.find("Error in model file C:\\TaEdQuen\\ship.asc"), std::string::npos)
        << run.out;
}

}  // namespace
