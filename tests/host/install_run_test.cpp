// The installed program: under a prefix by cmake --install, and from the Debian package
// that CPack builds; each run from another folder finds its installed data.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/host/host_tools.h"
#include "tests/support/test_machine.h"

namespace {

using host_tests::findTool;
using host_tests::runProcess;
using testing_support::ScratchFolder;

// Turns the sound off in an installed setup file: a run that then does not find the DSP
// read the installed data, not the source tree's.
void soundOff(const std::filesystem::path& setup) {
    std::string text = testing_support::readFile(setup);
    // The pattern covers both the label line and the value line under it, CR LF included, because
    // a lone "1" could match some other setting in the file.
    const std::string on = "Sound on (1) or off (0)\r\n1\r\n";
    const auto at = text.find(on);
    // A fatal assertion returns from this function only: the setup file is left as it was and the
    // test is marked failed, but the calling test goes on to its next step.
    ASSERT_NE(at, std::string::npos) << setup;
    // Old and new text differ in one digit, so the file keeps its length and everything after the
    // setting stays at its offset.
    text.replace(at, on.size(), "Sound on (1) or off (0)\r\n0\r\n");
    // Binary mode writes the CR LF pairs as they are. The unnamed stream is flushed and closed at
    // the end of this statement, so a program started next reads the whole file.
    std::ofstream(setup, std::ios::binary) << text;
}

// Call soundOff on the same installation first, since the DSP check below relies on it. The run
// starts in a new folder that holds none of the data, so a path relative to the current folder
// finds nothing there.
void expectRunsWithItsData(const std::filesystem::path& binary, const ScratchFolder& scratch) {
    const auto elsewhere = scratch.path() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    // The script is passTitleKeys, a comma, then F10 at f3; the stats line is expected to count 2
    // frames for it.
    const auto run =
        runProcess({binary.string(), "--headless", "--keys",
                    std::string(testing_support::passTitleKeys) + ",f3:F10", "--stats"},
                   elsewhere);
    EXPECT_EQ(run.status, 0) << run.err;
    // With the sound left on, this message would mean that a setup file other than the edited one
    // was read. The odd spelling has to match the program's output letter for letter: "corrected"
    // here, the search would find nothing and the check would pass whatever was read.
    EXPECT_EQ(run.out.find("DSP sucsessfully find!"), std::string::npos) << run.out;
    // The stats are looked for on stderr and the demo's own messages on stdout, so the two
    // searches can't be swapped. The comma after the 2 keeps counts such as 20 from matching.
    EXPECT_NE(run.err.find("stats: frames 2,"), std::string::npos) << run.err;
}

// The installed launcher finds its window module: without a display it says so, having
// loaded the module and SDL with it.
void expectFindsItsWindowModule(const std::filesystem::path& binary, const ScratchFolder& scratch) {
#ifdef TAEDQUEN_HAVE_SDL
    // The module has to stand in the same folder as the binary, under the file name the build
    // defines.
    EXPECT_TRUE(std::filesystem::is_regular_file(binary.parent_path() / TAEDQUEN_WINDOW_MODULE));
    // Without --headless the launcher goes for a window. Both display variables are emptied
    // because the test itself may run in a desktop session, where a real window would open.
    const auto run = runProcess(
        {binary.string(), "--keys", std::string(testing_support::passTitleKeys) + ",f3:F10"},
        scratch.path(), {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    // A missing display is expected to end the run with status 0, so only the message on stderr
    // tells this case from a normal run.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("taedquen: no display"), std::string::npos) << run.err;
#else
    (void)binary;
    (void)scratch;
#endif
}

// The menu entry runs the window without a terminal, with the icon drawn at build time.
void expectDesktopEntryStartsTheWindow(const std::filesystem::path& entry,
                                       const ScratchFolder& scratch) {
    const std::string text = testing_support::readFile(entry);
    // Each line is matched with its newline, so an Exec with arguments after the name or an Icon
    // with a file extension fails.
    for (const char* line : {"Exec=taedquen\n", "Terminal=false\n", "Icon=taedquen\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    }
    // The validator is optional: without it only this block is left out, and the icon is still
    // checked.
    if (findTool("desktop-file-validate")) {
        const auto check = runProcess({"desktop-file-validate", entry.string()}, scratch.path());
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        // Hints and warnings may come with status 0, so any output at all counts as a failure.
        EXPECT_EQ(check.out + check.err, "");
    }
    // Two parents up from share/applications/taedquen.desktop is share, which makes the same path
    // work under a plain prefix and under the package's usr.
    const auto icon = host_tests::readPng(entry.parent_path().parent_path() /
                                          "icons/hicolor/256x256/apps/taedquen.png");
    // Stops here when the picture can't be read, as the lines below dereference it.
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 256);
    EXPECT_EQ(icon->height, 256);
}

// Installs from the existing build tree, which must be built already, into a prefix inside the
// scratch folder, so nothing on the system is touched.
TEST(Install, UnderAPrefixTheBinaryFindsItsDataFromAnyFolder) {
    ScratchFolder scratch;
    const auto prefix = scratch.path() / "prefix";
    const auto install =
        runProcess({TAEDQUEN_CMAKE, "--install", TAEDQUEN_BUILD_DIR, "--prefix", prefix.string()},
                   scratch.path());
    ASSERT_EQ(install.status, 0) << install.err;
    for (const char* file :
         {"bin/taedquen", "share/taedquen/c/SetupC.ini", "share/taedquen/c/TaEdQuen/ship.asc",
          "share/man/man6/taedquen.6", "share/applications/taedquen.desktop",
          "share/icons/hicolor/256x256/apps/taedquen.png"}) {
        EXPECT_TRUE(std::filesystem::exists(prefix / file)) << file;
    }
    expectDesktopEntryStartsTheWindow(prefix / "share/applications/taedquen.desktop", scratch);
    // Has to come before the run below, which takes the missing DSP message as proof that this
    // copy was read.
    soundOff(prefix / "share/taedquen/c/SetupC.ini");
    expectRunsWithItsData(prefix / "bin/taedquen", scratch);
    expectFindsItsWindowModule(prefix / "bin/taedquen", scratch);
}

TEST(Install, TheDebianPackageInstallsAndRuns) {
    if (!findTool("dpkg-deb")) {
        GTEST_SKIP() << "needs dpkg-deb";
    }
    ScratchFolder scratch;
    // -B puts the package into the scratch folder, where the loop below looks for it, while the
    // configuration still comes from the build tree.
    const auto made =
        runProcess({TAEDQUEN_CPACK, "-G", "DEB", "-B", scratch.path().string(), "--config",
                    std::string(TAEDQUEN_BUILD_DIR) + "/CPackConfig.cmake"},
                   scratch.path());
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    std::filesystem::path package;
    // The package is found by its extension, so the test needn't know its full file name. Only the
    // top level is searched, not the folders below it.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
        if (entry.path().extension() == ".deb") {
            package = entry.path();
        }
    }
    ASSERT_FALSE(package.empty()) << made.out;

    // Asked for several fields, dpkg-deb prints each as "Name: value", which is why the names are
    // part of the texts searched for.
    const auto fields = runProcess(
        {"dpkg-deb", "-f", package.string(), "Package", "Depends", "Recommends", "Section"},
        scratch.path());
    EXPECT_NE(fields.out.find("Package: taedquen\n"), std::string::npos) << fields.out;
    for (const char* library : {"libsdl2-2.0-0", "libpng16-16", "zlib1g", "console-data"}) {
        EXPECT_NE(fields.out.find(library), std::string::npos) << fields.out;
    }
    EXPECT_NE(fields.out.find("Recommends: ffmpeg"), std::string::npos) << fields.out;
    // The description: the summary, then the long text in short lines, with nothing of a
    // CMake list left in it.
    const auto description =
        runProcess({"dpkg-deb", "-f", package.string(), "Description"}, scratch.path()).out;
    // A field asked for alone is printed without its name, so the text starts right at the
    // summary. Lines of the long text begin with one space, as the control file format wants.
    EXPECT_TRUE(
        description.starts_with("self-running 3D demo from the DOS era on an emulated "
                                "PC\n A faithful port of a DOS demo: "))
        << description;
    EXPECT_NE(description.find("\n wireframe plane that you steer"), std::string::npos)
        << description;
    // A semicolon separates the items of a CMake list, so the description itself can't use one
    // either.
    EXPECT_EQ(description.find(';'), std::string::npos) << description;
    std::istringstream lines(description);
    for (std::string line; std::getline(lines, line);) {
        // The limit includes the leading space of a continuation line.
        EXPECT_LE(line.size(), 80u) << line;
    }

    // Unpacking with -x needs no root rights, runs no maintainer scripts and installs no
    // dependencies: the libraries must already be on the machine for the runs below.
    const auto root = scratch.path() / "root";
    ASSERT_EQ(
        runProcess({"dpkg-deb", "-x", package.string(), root.string()}, scratch.path()).status, 0);
    for (const char* file :
         {"usr/bin/taedquen", "usr/share/taedquen/d/bp/bgi", "usr/share/man/man6/taedquen.6",
          "usr/share/doc/taedquen/copyright", "usr/share/applications/taedquen.desktop"}) {
        EXPECT_TRUE(std::filesystem::exists(root / file)) << file;
    }
    expectDesktopEntryStartsTheWindow(root / "usr/share/applications/taedquen.desktop", scratch);
    // Only the unpacked copy is edited; the package file stays as built.
    soundOff(root / "usr/share/taedquen/c/SetupC.ini");
    expectRunsWithItsData(root / "usr/bin/taedquen", scratch);
    expectFindsItsWindowModule(root / "usr/bin/taedquen", scratch);
}

}  // namespace
