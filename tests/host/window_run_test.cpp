// The SDL window on an X server of the test's own (Xvfb): each mode's picture at 4:3,
// sharp and centred at two window sizes and fullscreen, and the window's keys kept from
// the program.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "platform/host/display_scaling.h"
#include "tests/host/host_tools.h"
#include "tests/support/test_machine.h"

namespace {

using host::DisplayRect;
using host_tests::findTool;
using host_tests::VirtualDisplay;
using host_tests::WindowRun;
using testing_support::ScratchFolder;
using namespace std::chrono_literals;

constexpr int screenWidth = VirtualDisplay::width;
constexpr int screenHeight = VirtualDisplay::height;

const uint8_t* pixel(const pc::DisplayImage& image, int x, int y) {
    return image.rgb.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
}

bool same(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Compares a grab of the screen with the picture the display showed (reference, at the
// mode's resolution): inside picture, the pixel at the centre of every source pixel's
// area is that pixel and no pixel has a colour the picture lacks (nothing blended);
// the rest of window is black; the row and column just outside window are the root's
// white.
struct Shown {
    int wrongCentres = 0;
    int blended = 0;
    int lit = 0;
    int notRoot = 0;
    bool right() const { return wrongCentres == 0 && blended == 0 && lit == 0 && notRoot == 0; }
};

Shown compareShown(const pc::DisplayImage& screen, const pc::DisplayImage& reference,
                   DisplayRect window, DisplayRect picture) {
    Shown shown;
    if (screen.width != screenWidth || screen.height != screenHeight) {
        shown.notRoot = 1;
        return shown;
    }
    int wrongCentres = 0;
    for (int y = 0; y < reference.height; ++y) {
        for (int x = 0; x < reference.width; ++x) {
            const int sx = picture.x + (2 * x + 1) * picture.width / (2 * reference.width);
            const int sy = picture.y + (2 * y + 1) * picture.height / (2 * reference.height);
            wrongCentres += same(pixel(screen, sx, sy), pixel(reference, x, y)) ? 0 : 1;
        }
    }
    shown.wrongCentres = wrongCentres;
    std::set<uint32_t> colours;
    for (int y = 0; y < reference.height; ++y) {
        for (int x = 0; x < reference.width; ++x) {
            const uint8_t* p = pixel(reference, x, y);
            colours.insert(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
        }
    }
    int blended = 0;
    int lit = 0;
    for (int y = window.y; y < window.y + window.height; ++y) {
        for (int x = window.x; x < window.x + window.width; ++x) {
            const uint8_t* p = pixel(screen, x, y);
            const bool inside = x >= picture.x && x < picture.x + picture.width && y >= picture.y &&
                                y < picture.y + picture.height;
            if (inside) {
                blended += colours.count(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]) ? 0 : 1;
            } else {
                lit += (p[0] | p[1] | p[2]) != 0 ? 1 : 0;
            }
        }
    }
    shown.blended = blended;
    shown.lit = lit;
    const uint8_t white[3] = {255, 255, 255};
    int notRoot = 0;
    if (window.x > 0) {
        for (int y = window.y; y < window.y + window.height; ++y) {
            notRoot += same(pixel(screen, window.x - 1, y), white) ? 0 : 1;
            notRoot += same(pixel(screen, window.x + window.width, y), white) ? 0 : 1;
        }
    }
    if (window.y > 0) {
        for (int x = window.x; x < window.x + window.width; ++x) {
            notRoot += same(pixel(screen, x, window.y - 1), white) ? 0 : 1;
            notRoot += same(pixel(screen, x, window.y + window.height), white) ? 0 : 1;
        }
    }
    shown.notRoot = notRoot;
    return shown;
}

void expectShown(const Shown& shown) {
    EXPECT_EQ(shown.wrongCentres, 0) << "source pixels not shown at their places";
    EXPECT_EQ(shown.blended, 0) << "pixels of colours the picture does not have";
    EXPECT_EQ(shown.lit, 0) << "pixels outside the picture that are not black";
    EXPECT_EQ(shown.notRoot, 0) << "the window is not where and as large as expected";
}

// Grabs the screen until it shows the picture as expected: a window manager on a busy
// machine may take a while to place a window or to make it fullscreen.
Shown waitUntilShown(WindowRun& run, const pc::DisplayImage& reference, DisplayRect window,
                     DisplayRect picture) {
    Shown shown;
    shown.notRoot = 1;
    run.waitForScreen(
        [&](const pc::DisplayImage& screen) {
            shown = compareShown(screen, reference, window, picture);
            return shown.right();
        },
        6s);
    return shown;
}

// A run of the window until its first title screen waits for a key (from 1.5 s of
// machine time on, kept to the host's clock), with a screenshot of it at 2.5 s: the reference.
std::optional<pc::DisplayImage> startWithReference(
    WindowRun& run, std::vector<std::string> args, const std::string& exitAfter,
    const host_tests::Environment& environment = {}) {
    const auto reference = run.folder() / "reference.png";
    std::vector<std::string> argv = {"--exit-after", exitAfter, "--screenshot",
                                     "t2500=" + reference.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!run.start(argv, environment)) {
        return std::nullopt;
    }
    return run.waitForPng(reference, 10s);
}

bool toolsMissing() {
#ifndef TAEDQUEN_HAVE_SDL
    return true;  // built without the window
#else
    return !findTool("Xvfb") || !findTool("import");
#endif
}

TEST(Window, ThePictureIsFourByThreeSharpAndCentred) {
    if (toolsMissing()) {
        GTEST_SKIP() << "needs Xvfb and ImageMagick's import";
    }
    struct Case {
        std::vector<std::string> args;
        DisplayRect window;
        DisplayRect picture;
    };
    const Case cases[] = {
        // 640x480 at one whole multiple in a wider window, centred.
        {{"--window-size", "1000x700", "--scaling", "integer"},
         {140, 162, 1000, 700},
         {320, 272, 640, 480}},
        // By default, where that leaves more than a third of the width empty: the largest
        // 4:3 area, 1.46 screen pixels per pixel.
        {{"--window-size", "1000x700"}, {140, 162, 1000, 700}, {173, 162, 933, 700}},
        // Aspect scaling fills the height: 800x600, 1.25 screen pixels per pixel.
        {{"--window-size", "900x600", "--scaling", "aspect"},
         {190, 212, 900, 600},
         {240, 212, 800, 600}},
        // Fullscreen: the whole 1280x1024 screen, the picture doubled and centred.
        {{"--fullscreen"}, {0, 0, 1280, 1024}, {0, 32, 1280, 960}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        WindowRun run;
        if (c.args.front() == "--fullscreen" && !run.display().managed()) {
            std::cout << "[ SKIPPED  ] fullscreen needs a window manager (evilwm)\n";
            continue;
        }
        const auto reference = startWithReference(run, c.args, "t12000");
        ASSERT_TRUE(reference) << "no screenshot from the window run";
        ASSERT_EQ(reference->width, 640);
        expectShown(waitUntilShown(run, *reference, c.window, c.picture));
        const auto status = run.process().wait();
        EXPECT_EQ(status.status, 0) << status.err;
        EXPECT_EQ(status.err.find("running headless"), std::string::npos) << status.err;
    }
}

// Without a GPU the window writes the scaled picture into its framebuffer itself; SDL's
// setting for window framebuffers chooses either way. Both show the same pixels.
TEST(Window, TheFramebufferAndTheRendererShowTheSamePixels) {
    if (toolsMissing()) {
        GTEST_SKIP() << "needs Xvfb and ImageMagick's import";
    }
    std::optional<pc::DisplayImage> shown[2];
    const char* ways[2] = {"0", "1"};
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(std::string("SDL_FRAMEBUFFER_ACCELERATION=") + ways[way]);
        WindowRun run;
        host_tests::Environment environment = {{"SDL_FRAMEBUFFER_ACCELERATION", ways[way]}};
#ifdef TAEDQUEN_LEAK_SUPPRESSIONS
        // The renderer's way loads Mesa's OpenGL, which SDL unloads again at its end with
        // blocks still held that nothing names then (windowEnvironment keeps the other window
        // runs off it): this run's leaks are not looked for.
        if (way == 1) {
            environment.push_back({"LSAN_OPTIONS", "detect_leaks=0"});
        }
#endif
        const auto reference =
            startWithReference(run, {"--window-size", "1280x960"}, "t12000", environment);
        ASSERT_TRUE(reference) << "no screenshot from the window run";
        const DisplayRect window{0, 32, 1280, 960};
        Shown seen;
        shown[way] = run.waitForScreen(
            [&](const pc::DisplayImage& screen) {
                seen = compareShown(screen, *reference, window, window);
                return seen.right();
            },
            6s);
        expectShown(seen);
        const auto status = run.process().wait();
        EXPECT_EQ(status.status, 0) << status.err;
    }
    ASSERT_TRUE(shown[0] && shown[1]);
    EXPECT_TRUE(shown[0]->rgb == shown[1]->rgb) << "the two ways show different pixels";
}

TEST(Window, AltEnterAndF12StayWithTheWindowOtherKeysReachTheProgram) {
    if (toolsMissing() || !findTool("xdotool") || !findTool("evilwm")) {
        GTEST_SKIP() << "needs Xvfb, ImageMagick's import, xdotool and evilwm";
    }
    WindowRun run;
    const auto reference = startWithReference(run, {"--window-size", "1000x700"}, "t16000");
    ASSERT_TRUE(reference);
    // The title screen waits for any key: had F12 or Alt+Enter reached the program, it
    // would have gone on (and faded out) once the window had saved its screenshot and gone
    // fullscreen.
    run.key("F12");
    EXPECT_TRUE(run.waitForFile(run.folder() / "taedquen-0001.png"));
    run.key("alt+Return");
    expectShown(waitUntilShown(run, *reference, {0, 0, 1280, 1024}, {0, 32, 1280, 960}));
    run.key("space");
    // Space is the program's: the title sequence goes on.
    std::vector<uint8_t> shown;
    host::scaleNearest(*reference, 1280, 960, shown);
    const auto afterSpace = run.waitForScreen([&](const pc::DisplayImage& screen) {
        const auto* first = screen.rgb.data() + std::size_t{32} * 1280 * 3;
        return screen.rgb.size() >= shown.size() + std::size_t{32} * 1280 * 3 &&
               !std::equal(shown.begin(), shown.end(), first);
    });
    EXPECT_TRUE(afterSpace) << "space did not reach it";
    const auto status = run.process().wait();
    EXPECT_EQ(status.status, 0) << status.err;

    // F12 saved what the display showed, at its own resolution, in the current folder.
    const auto saved = host_tests::readPng(run.folder() / "taedquen-0001.png");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->rgb, reference->rgb);
    EXPECT_NE(status.err.find("saved taedquen-0001.png"), std::string::npos) << status.err;
}

TEST(Window, SdlsInvisibleDriversCountAsNoDisplay) {
#ifndef TAEDQUEN_HAVE_SDL
    GTEST_SKIP() << "built without the window";
#endif
    // Without a display SDL picks its offscreen driver by itself; dummy when asked for.
    // Without a key script the note says where the run will end and how to record instead.
    // What the libraries under SDL say meanwhile (libwayland, without XDG_RUNTIME_DIR) is no
    // line of stderr: each line there is the launcher's.
    const std::string passTitles = std::string(testing_support::passTitleKeys) + ",f3:F10";
    struct Case {
        std::string driver;
        std::vector<std::string> args;
        std::string noteEnd;
    };
    const std::string outlook =
        ": running headless, which ends at the first title screen, as no key comes to pass it; "
        "to record the demo instead: " +
        (std::filesystem::path(TAEDQUEN_SOURCE_DIR) / "scripts/demo").string() +
        ", or add --keys t1000:Space,t1000:Space --exit-after f2100 --record demo.mp4\n";
    for (const Case& c : {Case{"", {"--exit-after", "t60000"}, outlook},
                          Case{"offscreen", {"--exit-after", "t60000"}, outlook},
                          Case{"dummy", {"--exit-after", "t60000"}, outlook},
                          Case{"", {"--keys", passTitles}, ": running headless\n"}}) {
        SCOPED_TRACE(c.driver);
        ScratchFolder scratch;
        host_tests::Environment environment = {
            {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"XDG_RUNTIME_DIR", ""}};
        if (!c.driver.empty()) {
            environment.emplace_back("SDL_VIDEODRIVER", c.driver);
        }
        std::vector<std::string> argv = {testing_support::binaryPath().string()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // In the window this would take a minute; headless it takes moments.
        const auto run = host_tests::runProcess(argv, scratch.path(), environment);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), "taedquen: no display" + c.noteEnd)
            << run.err;
        std::istringstream lines(run.err);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_TRUE(line.starts_with("taedquen: ")) << line;
        }
    }
}

// SDL and the libraries it pulls in come with the window's module, loaded only to open a
// window: the dynamic loader's own log names every library a run loads.
TEST(Window, SdlIsLoadedOnlyToOpenAWindow) {
#ifndef TAEDQUEN_HAVE_SDL
    GTEST_SKIP() << "built without the window";
#endif
    const std::string passTitles = std::string(testing_support::passTitleKeys) + ",f3:F10";
    for (const bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "no display");
        ScratchFolder scratch;
        std::vector<std::string> argv = {testing_support::binaryPath().string(), "--keys",
                                         passTitles};
        if (headless) {
            argv.push_back("--headless");
        }
        const auto run = host_tests::runProcess(
            argv, scratch.path(),
            {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"LD_DEBUG", "files"}});
        EXPECT_EQ(run.status, 0) << run.err;
        const bool sdlLoaded = run.err.find("file=libSDL2") != std::string::npos;
        EXPECT_EQ(sdlLoaded, !headless);
        EXPECT_EQ(run.err.find("taedquen: no display") != std::string::npos, !headless);
    }
}

// A launcher without its module, or with one that is not a module, says so in one line and
// runs headless, as without a display.
TEST(Window, AMissingOrBrokenModuleLeavesTheRunHeadless) {
#ifndef TAEDQUEN_HAVE_SDL
    GTEST_SKIP() << "built without the window";
#endif
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "broken" : "missing");
        ScratchFolder scratch;
        const auto binary = scratch.path() / "bin" / "taedquen";
        std::filesystem::create_directories(binary.parent_path());
        std::filesystem::copy_file(testing_support::binaryPath(), binary);
        const auto module = (binary.parent_path() / TAEDQUEN_WINDOW_MODULE).lexically_normal();
        if (broken) {
            std::filesystem::create_directories(module.parent_path());
            std::ofstream(module) << "not a module\n";
        }
        const auto run = host_tests::runProcess(
            {binary.string(), "--keys", std::string(testing_support::passTitleKeys) + ",f3:F10",
             "--stats"},
            scratch.path(), {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string note = "taedquen: the window's module did not load (" + module.string();
        const auto line = run.err.find(note);
        ASSERT_NE(line, std::string::npos) << run.err;
        const auto lineEnd = run.err.find('\n', line);
        EXPECT_TRUE(run.err.substr(0, lineEnd).ends_with("): running headless")) << run.err;
        EXPECT_EQ(run.err.find("taedquen:", lineEnd), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("stats: frames 2,"), std::string::npos) << run.err;
    }
}

}  // namespace

// The text console in the window: prompts and the F8 hold answered by keys typed into it
// (stdin is /dev/null, as when started from a desktop menu), and the window holding the
// last message after the end until a key.
namespace {

using testing_support::readFile;

// The bundled C: drive without its setup file.
std::filesystem::path driveWithoutSetup(const ScratchFolder& scratch) {
    const auto drive = scratch.path() / "c";
    std::filesystem::create_directories(drive);
    std::filesystem::copy(testing_support::bundledData() / "c" / "TaEdQuen", drive / "TaEdQuen",
                          std::filesystem::copy_options::recursive);
    return drive;
}

TEST(WindowConsole, YAndEnterTypedIntoTheWindowAnswerThePrompt) {
    if (toolsMissing() || !findTool("xdotool")) {
        GTEST_SKIP() << "needs Xvfb, ImageMagick's import and xdotool";
    }
    WindowRun run;
    const auto drive = driveWithoutSetup(run.scratch());
    // The prompt waited for the window's keys (stdin ended at once).
    const auto prompt = startWithReference(
        run, {"--drive", "C=" + drive.string(), "--window-size", "1000x700"}, "t6000");
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->width, 720);
    EXPECT_TRUE(run.waitForTitle("answer y or n")) << run.title();
    run.key("y");
    run.key("Return");
    // Answered, the run goes on to the credits, which wait for a key.
    EXPECT_TRUE(run.waitForTitle("press a key")) << run.title();
    EXPECT_FALSE(run.process().finished()) << "the run ended at the prompt";
    const auto status = run.process().wait();
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_TRUE(status.out.starts_with("C:\\SetupC.ini not found!\nContinue y/n ?y\n\n"))
        << status.out;
}

TEST(WindowConsole, NAndEnterEndTheRunAndTheWindowShowsTheEndUntilAKey) {
    if (toolsMissing() || !findTool("xdotool")) {
        GTEST_SKIP() << "needs Xvfb, ImageMagick's import and xdotool";
    }
    WindowRun run;
    const auto drive = driveWithoutSetup(run.scratch());
    ASSERT_TRUE(startWithReference(
        run, {"--drive", "C=" + drive.string(), "--window-size", "1000x700"}, "t30000"));
    run.key("n");
    run.key("Return");
    EXPECT_TRUE(run.waitForTitle("the demo has ended")) << run.title();
    EXPECT_FALSE(run.process().finished()) << "the window closed with text on the screen";
    run.key("space");
    ASSERT_TRUE(run.waitForExit(5s));
    const auto status = run.process().wait();
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(status.out, "C:\\SetupC.ini not found!\nContinue y/n ?n\n");
}

// From a terminal, a window run says there where the demo waits, and Enter typed there
// answers the end's wait as a key in the window does: after a prompt declined at the
// terminal, the terminal does not look hung.
TEST(WindowConsole, TheTerminalIsToldWhereTheDemoWaitsAndItsEnterEndsTheEnd) {
    if (toolsMissing() || !findTool("xdotool")) {
        GTEST_SKIP() << "needs Xvfb, ImageMagick's import and xdotool";
    }
    WindowRun run;
    const auto drive = driveWithoutSetup(run.scratch());
    ASSERT_TRUE(run.giveTerminal());
    ASSERT_TRUE(run.start({"--drive", "C=" + drive.string(), "--window-size", "640x480"}));
    EXPECT_TRUE(run.waitForTitle("answer y or n")) << run.title();
    run.typeAtTerminal("n\n");
    EXPECT_TRUE(run.waitForTitle("the demo has ended")) << run.title();
    EXPECT_FALSE(run.process().finished()) << "the window closed with text on the screen";
    run.typeAtTerminal("\n");
    ASSERT_TRUE(run.waitForExit(5s));
    const auto status = run.process().wait();
    EXPECT_EQ(status.status, 0) << status.err;
    for (const char* said :
         {"taedquen: the demo waits for you in its window: keys go to it there, and a line typed "
          "here with Enter reaches it too\n",
          "taedquen: the demo has ended: the window shows its last screen until a key there, or "
          "Enter here\n"}) {
        const auto at = status.err.find(said);
        EXPECT_NE(at, std::string::npos) << status.err;
        EXPECT_EQ(status.err.find(said, at + 1), std::string::npos) << "said twice";
    }
}

TEST(WindowConsole, EnterInTheWindowEndsTheF8Hold) {
    if (toolsMissing() || !findTool("xdotool")) {
        GTEST_SKIP() << "needs Xvfb, ImageMagick's import and xdotool";
    }
    WindowRun run;
    const auto after = run.folder() / "after.png";
    const auto held = startWithReference(run,
                                         {"--keys", "t100:F8", "--window-size", "1000x700",
                                          "--screenshot", "t5000=" + after.string()},
                                         "t6000");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->width, 720) << "not held at the text screen";
    run.key("Return");
    const auto status = run.process().wait();
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_NE(status.out.find("Program Stopped! Press Enter To Continue.\n"), std::string::npos)
        << status.out;
    // Released, the title sequence drew its first screen in 640x480.
    const auto titles = host_tests::readPng(after);
    ASSERT_TRUE(titles);
    EXPECT_EQ(titles->width, 640);
}

// A model file the demo cannot read: beside the demo's own message on its end screen, the
// window's title tells the host file in full and what is wrong with it, which the emulated
// screen never shows.
TEST(WindowConsole, TheEndsTitleTellsTheHostFileAndWhatIsWrongWithIt) {
    if (toolsMissing() || !findTool("xdotool")) {
        GTEST_SKIP() << "needs Xvfb, ImageMagick's import and xdotool";
    }
    WindowRun run;
    // No graphics driver, so the run soon reads the models; the ship's lines end in LF.
    const auto c = run.folder() / "a folder with a name longer than forty characters" / "c";
    std::filesystem::create_directories(c.parent_path());
    std::filesystem::copy(testing_support::bundledData() / "c", c,
                          std::filesystem::copy_options::recursive);
    const auto ship = c / "TaEdQuen" / "ship.asc";
    std::string text = testing_support::readFile(ship);
    std::erase(text, '\r');
    std::ofstream(ship, std::ios::binary) << text;
    std::filesystem::create_directories(run.folder() / "d");
    ASSERT_TRUE(
        run.start({"--drive", "C=" + c.string(), "--drive", "D=" + (run.folder() / "d").string(),
                   "--keys", "t3000:y,t3000:Enter", "--window-size", "640x480"}));
    ASSERT_TRUE(run.waitForTitle("the demo has ended")) << run.title();
    const std::string title = run.title();
    EXPECT_NE(title.find("C:\\TaEdQuen\\ship.asc (\"" + ship.string() +
                         "\") will end the demo after its title sequence"),
              std::string::npos)
        << title;
    EXPECT_NE(title.find("C:\\TaEdQuen\\ship.asc has lines that end in LF alone"),
              std::string::npos)
        << title;
    EXPECT_EQ(title.find("the demo says"), std::string::npos) << "the screen says it: " << title;
    run.key("space");
    ASSERT_TRUE(run.waitForExit(5s));
    EXPECT_EQ(run.process().wait().status, 0);
}

TEST(WindowConsole, AMissingModelFilesMessageStaysReadableAfterTheEnd) {
    if (toolsMissing() || !findTool("xdotool")) {
        GTEST_SKIP() << "needs Xvfb, ImageMagick's import and xdotool";
    }
    const auto glyphs = host_tests::psfGlyphs();
    if (!glyphs) {
        GTEST_SKIP() << "needs console-data's " << host_tests::consoleFontFile;
    }
    WindowRun run;
    // No graphics driver: the title sequence is skipped after y, so the run soon reads the
    // models, and the ship's is missing.
    const auto c = run.folder() / "c";
    std::filesystem::copy(testing_support::bundledData() / "c", c,
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove(c / "TaEdQuen" / "ship.asc");
    std::filesystem::create_directories(run.folder() / "d");
    ASSERT_TRUE(startWithReference(
        run,
        {"--drive", "C=" + c.string(), "--drive", "D=" + (run.folder() / "d").string(), "--keys",
         "t3000:y,t3000:Enter", "--window-size", "1000x700"},
        "t30000"));
    const std::string message = "CRITCAL ERROR. File C:\\TaEdQuen\\ship.asc not found.";
    EXPECT_TRUE(run.waitForTitle("the demo has ended")) << run.title();
    // The first two rows (an empty line, the message) as the font draws them, at the
    // centres of their dots in the window's 720x540 picture; the cursor below blinks.
    const auto screen = run.display().grab(run.folder());
    ASSERT_TRUE(screen);
    const auto expected = host_tests::expectedScreen(*glyphs, {"", message}, 0, 2);
    const DisplayRect window{140, 162, 1000, 700};
    const DisplayRect picture = host::displayRect(720, 1000, 700, host::Scaling::automatic);
    int wrong = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 720; ++x) {
            const int sx = window.x + picture.x + (2 * x + 1) * picture.width / (2 * 720);
            const int sy = window.y + picture.y + (2 * y + 1) * picture.height / (2 * 400);
            wrong += same(pixel(*screen, sx, sy), pixel(expected, x, y)) ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0) << "the message is not shown dot for dot";
    EXPECT_FALSE(run.process().finished());
    run.key("Return");
    ASSERT_TRUE(run.waitForExit(5s));
    const auto status = run.process().wait();
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_TRUE(status.out.ends_with("\n" + message + "\n")) << status.out;
}

}  // namespace

namespace {

// The display goes away under a running window (its X server ends, or the server drops our
// connection), or another program destroys the window: every output is finished before the
// run ends with status 1 (as Xlib ends it, or through the demo's exit): the capture's WAV
// header, the key record's end, the recording's frames, the --stats line.
TEST(Window, TheDisplaysOrTheWindowsLossEndsTheRunAndFinishesEveryOutput) {
    if (toolsMissing() || !findTool("xdotool")) {
        GTEST_SKIP() << "needs Xvfb, ImageMagick's import and xdotool";
    }
    const bool ffmpeg = findTool("ffmpeg") && findTool("ffprobe");
    struct Loss {
        const char* name;
        const char* xdotool;  // what xdotool does to the window, or nothing: the server ends
        std::string said;
        std::string keysEnd;
    };
    const std::string displayLoss =
        "taedquen: ended by the display's loss: finishing the outputs\n";
    const Loss losses[] = {
        {"the X server ends", nullptr, displayLoss, ":end  # ended by the display's loss\n"},
        {"the X server drops the connection", "windowkill", displayLoss,
         ":end  # ended by the display's loss\n"},
        {"another program destroys the window", "windowclose",
         "taedquen: another program destroyed the window: ending the run\n",
         ":end  # ended by the window's destruction\n"},
    };
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.name);
        WindowRun run;
        const auto wav = run.folder() / "capture.wav";
        const auto keys = run.folder() / "flight.keys";
        const auto video = run.folder() / "run.mkv";
        std::vector<std::string> args = {"--window-size", "1000x700",      "--stats",
                                         "--keys",        "t1000:Space",   "--audio-out",
                                         wav.string(),    "--record-keys", keys.string()};
        if (ffmpeg) {
            args.insert(args.end(), {"--record", video.string(), "--record-lossless"});
        }
        ASSERT_TRUE(startWithReference(run, args, "t60000"));
        // Once the title key has been taken and the capture holds a second of sound.
        ASSERT_TRUE(host_tests::waitUntil(
            [&] {
                std::error_code error;
                return testing_support::readFile(keys).find(":Space\n") != std::string::npos &&
                       std::filesystem::file_size(wav, error) > 16000;
            },
            30s));
        if (loss.xdotool == nullptr) {
            run.display().stopServer();
        } else {
            host_tests::runProcess({"xdotool", "search", "--name", "taedquen", loss.xdotool},
                                   run.folder(), {{"DISPLAY", run.display().name()}});
        }
        const bool ended = run.waitForExit(20s);
        if (!ended) {
            // What it said before it hung, once it is ended for good.
            run.process().stop();
            if (!run.waitForExit(5s)) {
                ::kill(run.process().pid(), SIGKILL);
            }
        }
        const auto status = run.process().wait();
        ASSERT_TRUE(ended) << status.err;
        EXPECT_EQ(status.status, 1) << status.err;
        EXPECT_NE(status.err.find(loss.said), std::string::npos) << status.err;
        EXPECT_EQ(status.err.find("X Error"), std::string::npos) << status.err;
        EXPECT_NE(status.err.find("stats: frames "), std::string::npos) << status.err;
        EXPECT_GT(host_tests::wavDataBytes(wav), 8000) << "the capture's header";
        const std::string recorded = testing_support::readFile(keys);
        EXPECT_TRUE(recorded.ends_with(loss.keysEnd)) << recorded;
        if (ffmpeg) {
            const auto frames =
                host_tests::runProcess({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                        "stream=nb_read_frames", "-of", "csv=p=0", video.string()},
                                       run.folder());
            // 2.5 s at least, 70 frames a second.
            EXPECT_GT(std::atoi(frames.out.c_str()), 175) << frames.out << frames.err;
        }
    }
}

}  // namespace
