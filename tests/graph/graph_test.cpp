// The graphics library on a fresh machine per case: start-up and its failures, the
// palette, lines, text placement and the machine time that drawing costs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graph/drawing_time.h"
#include "platform/graph/driver_file.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_observer.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;

// Initialised before main, so bundledData() must already work during static initialisation.
const fs::path bundledBgi = testing_support::bundledData() / "d" / "bp" / "bgi";

std::string bundledFile(const char* name) {
    return (bundledBgi / name).string();
}

// Sizes the buffer from the file system, then trims it to what fread delivered. The length is
// carried in the string, so zero bytes inside a driver file survive. A missing file makes
// file_size throw.
std::string readFile(const fs::path& file) {
    std::string bytes(fs::file_size(file), '\0');
    std::FILE* f = std::fopen(file.c_str(), "rb");
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    bytes.resize(got);
    return bytes;
}

// Each test gets a new fixture object, so heap, display and scratch folder start unused. Drive D:
// is there from SetUp on; drive E: exists only after a test calls scratchFolder.
class GraphTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tm.machine.files().mapDrive('D', testing_support::bundledData() / "d");
    }
    // InitGraph may overwrite both numbers, hence the local copies. The ASSERT leaves only this
    // helper, not the test that called it. Reading GraphResult here also resets it, so later
    // checks see only what came after the start.
    void start(std::string_view folder = "d:\\bp\\bgi\\") {
        int16_t driver = graph::vgaDriver;
        int16_t mode = graph::vgaHiMode;
        graph::InitGraph(driver, mode, folder);
        ASSERT_EQ(graph::GraphResult(), graph::grOk);
    }
    // A folder on drive E: holding the given files of the bundled graphics folder.
    void scratchFolder(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& [name, bytes] : files) {
            scratch.write(name, bytes);
        }
        tm.machine.files().mapDrive('E', scratch.path());
    }
    // Gives offsets into the 640x480 picture, in rising order; an offset is y * 640 + x. It
    // compares stored colour numbers, so palette changes make no difference.
    std::vector<int> pixelsOf(uint8_t colour) {
        std::vector<int> found;
        const uint8_t* p = tm.machine.vga().graphicsPixels();
        for (int i = 0; i < 640 * 480; ++i) {
            if (p[i] == colour) {
                found.push_back(i);
            }
        }
        return found;
    }
    struct Box {
        // Starts inside out, so the first inked pixel sets all four edges: at x 100, min(640, 100)
        // and max(-1, 100) both give 100. With no ink the box stays inside out. The edges are
        // inclusive.
        int left = 640, top = 480, right = -1, bottom = -1;
    };
    // Takes in every pixel that is not 0, whoever drew it, so a test that measures one text has to
    // clear the screen first.
    Box inkBox() {
        Box box;
        const uint8_t* p = tm.machine.vga().graphicsPixels();
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                if (p[y * 640 + x] != 0) {
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                           std::max(box.bottom, y)};
                }
            }
        }
        return box;
    }

    testing_support::TestMachine tm;
    testing_support::ScratchFolder scratch;
};

TEST_F(GraphTest, StartsTheSixteenColourModeWithTheEgaColours) {
    // Taken before the start so that the last check can show that closing gives back everything
    // the driver and the font took.
    const uint32_t heapBefore = tm.machine.heap().freeBytes();
    start();
    EXPECT_EQ(tm.machine.vga().mode(), 0x12);
    const auto& dac = tm.machine.vga().dac();
    EXPECT_EQ(dac[0], (pc::Rgb6{0, 0, 0}));
    EXPECT_EQ(dac[1], (pc::Rgb6{0, 0, 42}));
    EXPECT_EQ(dac[2], (pc::Rgb6{0, 42, 0}));
    EXPECT_EQ(dac[4], (pc::Rgb6{42, 0, 0}));
    // Brown is the exception in the EGA colours: green is halved to 21, where the pattern of
    // colours 1 to 7 would give 42. Colours 8 to 15 add 21 to each component, so blue (0, 0, 42)
    // becomes (21, 21, 63).
    EXPECT_EQ(dac[6], (pc::Rgb6{42, 21, 0}));
    EXPECT_EQ(dac[7], (pc::Rgb6{42, 42, 42}));
    EXPECT_EQ(dac[8], (pc::Rgb6{21, 21, 21}));
    EXPECT_EQ(dac[9], (pc::Rgb6{21, 21, 63}));
    EXPECT_EQ(dac[14], (pc::Rgb6{63, 63, 21}));
    EXPECT_EQ(dac[15], (pc::Rgb6{63, 63, 63}));
    EXPECT_LT(tm.machine.heap().freeBytes(), heapBefore);  // the driver is loaded
    graph::SetTextStyle(graph::triplexFont, graph::horizDir, 3);
    EXPECT_EQ(graph::GraphResult(), graph::grOk);
    graph::CloseGraph();
    EXPECT_EQ(tm.machine.vga().mode(), 0x03);
    EXPECT_EQ(tm.machine.heap().freeBytes(), heapBefore);
}

TEST_F(GraphTest, FindsTheFolderWrittenInAnyOfTheUsualWays) {
    // The spellings differ in letter case and in the closing backslash; the second has none, so
    // the file name cannot simply be appended to the folder as given.
    for (const char* folder : {"d:\\bp\\bgi\\", "D:\\BP\\BGI", "d:\\Bp\\bgi\\"}) {
        SCOPED_TRACE(folder);
        start(folder);
        graph::CloseGraph();
    }
}

TEST_F(GraphTest, FailsToStartWithACodeAndMessageAndLeavesTheDisplayAlone) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        int16_t driver;
        int16_t mode;
        int16_t code;
        const char* message;
    };
    const std::string driverBytes = readFile(bundledFile("EGAVGA.GDV"));
    // The first three cases fail on the file. The last two supply a good driver file, so only the
    // driver or mode number can cause the failure. The second writes its file name in small
    // letters and still expects it to be found, with the message in capitals.
    const std::vector<Case> cases = {
        {"no driver file",
         {{"rowmant.jhf", "x"}},
         9,
         2,
         graph::grFileNotFound,
         "Graphics driver file not found (EGAVGA.GDV)"},
        {"not our driver",
         {{"egavga.gdv", "MZ\x90\x00 some other program"}},
         9,
         2,
         graph::grInvalidDriver,
         "Not a valid graphics driver file (EGAVGA.GDV)"},
        {"empty driver file",
         {{"EGAVGA.GDV", ""}},
         9,
         2,
         graph::grInvalidDriver,
         "Not a valid graphics driver file (EGAVGA.GDV)"},
        {"another driver",
         {{"EGAVGA.GDV", driverBytes}},
         3,
         0,
         graph::grNotDetected,
         "Graphics hardware not found"},
        {"another mode",
         {{"EGAVGA.GDV", driverBytes}},
         9,
         1,
         graph::grInvalidMode,
         "Graphics mode not available with this driver"},
    };
    scratchFolder({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, files of the case before would stay: where the host tells letter case
        // apart, egavga.gdv and EGAVGA.GDV would lie side by side and either might be read.
        fs::remove_all(scratch.path());
        scratchFolder(c.files);
        const uint32_t heapBefore = tm.machine.heap().freeBytes();
        int16_t driver = c.driver;
        int16_t mode = c.mode;
        graph::InitGraph(driver, mode, "E:\\");
        // The failure is reported twice, in the caller's driver variable and through GraphResult.
        // That is why the case's numbers are copied before the call.
        EXPECT_EQ(driver, c.code);
        EXPECT_EQ(graph::GraphResult(), c.code);
        EXPECT_EQ(graph::GraphResult(), graph::grOk);  // reading the result resets it
        EXPECT_EQ(graph::GraphErrorMsg(c.code), c.message);
        EXPECT_EQ(tm.machine.vga().mode(), 0x03);
        // Some cases fail only after the driver file was found, so the failing path must also free
        // its memory and close the file, not just return a code.
        EXPECT_EQ(tm.machine.heap().freeBytes(), heapBefore);
        EXPECT_EQ(tm.machine.files().openCount(), 0);
    }
    // A display that refuses the mode.
    const uint32_t heapBefore = tm.machine.heap().freeBytes();
    // File, driver and mode are all good here, so the refusal comes from the display alone. It is
    // reported with the same code as an unknown driver.
    tm.machine.vga().refuseMode(0x12);
    int16_t driver = graph::vgaDriver;
    int16_t mode = graph::vgaHiMode;
    graph::InitGraph(driver, mode, "d:\\bp\\bgi\\");
    EXPECT_EQ(graph::GraphResult(), graph::grNotDetected);
    EXPECT_EQ(tm.machine.heap().freeBytes(), heapBefore);
    // Nothing draws before a successful start.
    graph::Line(0, 0, 10, 10);
    // The result was read and thereby reset above, so this code can only come from the Line call.
    EXPECT_EQ(graph::GraphResult(), graph::grNoInitGraph);
    EXPECT_TRUE(pixelsOf(15).empty());
    EXPECT_EQ(graph::GraphErrorMsg(-99), "Graphics error number -99");
}

TEST_F(GraphTest, DriverFileNamesOurLayer) {
    // The check is given the bytes and not the name, so it is the content of the bundled file that
    // has to be recognised.
    EXPECT_TRUE(graph::isDriverFile(readFile(bundledFile("EGAVGA.GDV"))));
}

TEST_F(GraphTest, PaletteLoadsGoToTheDacPortsAndShowAtOnce) {
    start();
    // Pixels of colour 5 are put on the screen first, so that the new palette entry can be seen in
    // the picture without drawing again.
    graph::SetColor(5);
    graph::Line(0, 0, 3, 0);
    // Switched on only now, to keep the port accesses of the start and the line out of the
    // comparison.
    tm.traceOn();
    // 70 is 64 + 6, so the port receives 6.
    graph::SetRGBPalette(5, 10, 20, 70);  // components keep their low 6 bits
    using D = pc::PortAccess::Direction;
    // The entry number goes to 0x3C8 once, then red, green and blue go to 0x3C9 in that order. The
    // DAC counts the components itself, so a changed order would mix up the colours.
    EXPECT_EQ(
        tm.trace,
        (std::vector<pc::PortAccess>{
            {D::out, 0x3C8, 5}, {D::out, 0x3C9, 10}, {D::out, 0x3C9, 20}, {D::out, 0x3C9, 6}}));
    const pc::DisplayImage image = tm.machine.vga().displayedImage();
    // The first three bytes of the image are the top left pixel, which the line covered; 0 is its
    // red and 2 its blue.
    EXPECT_EQ(image.rgb[0], pc::widen6To8(10));
    EXPECT_EQ(image.rgb[2], pc::widen6To8(6));
    tm.trace.clear();
    // Entries run from 0 to 15. A number beyond them must be refused before the first port write,
    // which the cleared trace shows.
    graph::SetRGBPalette(16, 1, 2, 3);
    EXPECT_EQ(graph::GraphResult(), graph::grError);
    EXPECT_TRUE(tm.trace.empty());
}

TEST_F(GraphTest, LinesIncludeBothEndsAndKeepToTheScreen) {
    start();
    struct Case {
        int16_t x1, y1, x2, y2;
        std::size_t pixels;
    };
    // A line has one pixel more than its longer distance: 10 to 14 gives 5. Only pixels on the
    // screen count: x -5 to 5 leaves 0 to 5, which is 6, and 630 to 650 leaves 630 to 639, which
    // is 10. The last case spans 65535 in both directions, more than int16_t holds, and crosses
    // the screen where x equals y, from 0 to 479.
    for (const Case& c : std::vector<Case>{{10, 5, 14, 5, 5},
                                           {14, 5, 10, 5, 5},
                                           {7, 7, 7, 7, 1},
                                           {0, 0, 9, 9, 10},
                                           {100, 70, 100, 180, 111},
                                           {-5, 3, 5, 3, 6},
                                           {630, 479, 650, 479, 10},
                                           {-32768, -32768, 32767, 32767, 480}}) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        graph::ClearDevice();
        graph::SetColor(3);
        graph::Line(c.x1, c.y1, c.x2, c.y2);
        const std::vector<int> drawn = pixelsOf(3);
        EXPECT_EQ(drawn.size(), c.pixels);
        // Shows that no pixel took a third value; counting colour 3 alone would miss that.
        EXPECT_EQ(pixelsOf(0).size() + drawn.size(), 640u * 480u);
    }
    graph::ClearDevice();
    EXPECT_EQ(pixelsOf(0).size(), 640u * 480u);
}

TEST_F(GraphTest, BackgroundColourShowsThroughPixelsOfValueZero) {
    start();
    graph::SetBkColor(4);
    EXPECT_EQ(tm.machine.vga().dac()[0], (pc::Rgb6{42, 0, 0}));
    // Black has to come back although entry 0 holds red by now, so the colour cannot be taken from
    // the current entry 0.
    graph::SetBkColor(0);
    EXPECT_EQ(tm.machine.vga().dac()[0], (pc::Rgb6{0, 0, 0}));
}

TEST_F(GraphTest, TriplexTextHangsFromItsTopLineAndScalesBySize) {
    start();
    graph::SetColor(15);
    graph::SetTextStyle(graph::triplexFont, graph::horizDir, 4);
    graph::OutTextXY(100, 200, "E");
    // Size 4 is the measure for all other sizes below, which is why it is absent from their table.
    const Box e4 = inkBox();
    // Capitals run 21 font units from y -12 to the baseline; the top line is 8 above them.
    const double capital = e4.bottom - e4.top;
    EXPECT_GE(e4.left, 100);
    // With 0.915 pixel per unit the gap of 8 units is about 7.3 pixels and the capital about 19.2.
    EXPECT_NEAR(e4.top - 200, capital * 8 / 21, 1.5);
    // Heights: 0.915 pixel per font unit at size 4 (widths have metrics of their own);
    // each end of a stroke rounds to its pixel.
    constexpr double pixelsPerUnit = 0.915;
    EXPECT_NEAR(capital, 21 * pixelsPerUnit, 1.0);
    struct Case {
        uint16_t size;
        // Height relative to size 4: size 1 gives 19.2 * 0.6, about 11.5 pixels, and size 10 gives
        // 19.2 * 4, about 77.
        double factor;
    };
    for (const Case& c : std::vector<Case>{{1, 0.6},
                                           {2, 2.0 / 3},
                                           {3, 0.75},
                                           {5, 4.0 / 3},
                                           {6, 5.0 / 3},
                                           {7, 2},
                                           {8, 2.5},
                                           {9, 3},
                                           {10, 4}}) {
        SCOPED_TRACE(c.size);
        graph::ClearDevice();
        graph::SetTextStyle(graph::triplexFont, graph::horizDir, c.size);
        graph::OutTextXY(10, 10, "E");
        const Box box = inkBox();
        EXPECT_NEAR(box.bottom - box.top, 21 * pixelsPerUnit * c.factor, 1.0);
        // The gap at size 4 is already rounded to whole pixels and the factor multiplies that
        // error, hence the wider tolerance.
        EXPECT_NEAR(box.top - 10, (e4.top - 200) * c.factor, 1.5);
    }
}

TEST_F(GraphTest, ReadsTheTriplexFontAtItsFirstUseOnly) {
    scratchFolder({{"EGAVGA.GDV", readFile(bundledFile("EGAVGA.GDV"))},
                   {"ROWMANT.JHF", readFile(bundledFile("rowmant.jhf"))}});
    start("E:\\");
    // The font was there during the start, so an error now shows that InitGraph had not read it.
    fs::remove(scratch.path() / "ROWMANT.JHF");
    graph::SetTextStyle(graph::triplexFont, graph::horizDir, 3);
    EXPECT_EQ(graph::GraphResult(), graph::grFontNotFound);
    graph::CloseGraph();

    scratch.write("ROWMANT.JHF", readFile(bundledFile("rowmant.jhf")));
    start("E:\\");
    graph::SetTextStyle(graph::triplexFont, graph::horizDir, 3);
    EXPECT_EQ(graph::GraphResult(), graph::grOk);
    fs::remove(scratch.path() / "ROWMANT.JHF");
    // Asks for another size on purpose: a new size must not need the file again either.
    graph::SetTextStyle(graph::triplexFont, graph::horizDir, 9);  // already loaded
    EXPECT_EQ(graph::GraphResult(), graph::grOk);
}

TEST_F(GraphTest, FallsBackToTheBuiltInFontWhenTheFontCannotBeLoaded) {
    struct Case {
        const char* what;
        std::string fontBytes;  // empty: no font file
        int16_t code;
    };
    for (const Case& c :
         std::vector<Case>{{"missing", "", graph::grFontNotFound},
                           {"not a font", "Hello, world.\r\n", graph::grInvalidFont}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(scratch.path());
        std::vector<std::pair<std::string, std::string>> files = {
            {"EGAVGA.GDV", readFile(bundledFile("EGAVGA.GDV"))}};
        // Leaves the file out altogether, since writing an empty one would test a different
        // failure.
        if (!c.fontBytes.empty()) {
            files.push_back({"rowmant.jhf", c.fontBytes});
        }
        scratchFolder(files);
        const uint32_t heapBefore = tm.machine.heap().freeBytes();
        start("E:\\");
        graph::SetTextStyle(graph::triplexFont, graph::horizDir, 3);
        EXPECT_EQ(graph::GraphResult(), c.code);
        EXPECT_EQ(graph::GraphErrorMsg(c.code).view().find("ROWMANT.JHF") != std::string::npos,
                  true);
        // The style call failed, yet text must still appear, drawn in the built-in font at the
        // size asked for.
        graph::SetColor(2);
        graph::OutTextXY(20, 100, "Ta.Ed.Quen.");
        // 8-pixel cells per size step: size 3 gives 24 pixels a character.
        const Box box = inkBox();
        EXPECT_GE(box.left, 20);
        EXPECT_GE(box.top, 100);
        // 11 characters of 24 pixels make 264, so the text may reach x 284 at most.
        EXPECT_LE(box.right, 20 + 11 * 24);
        EXPECT_LE(box.bottom, 100 + 24);
        // An empty box would pass all four edge checks, as it starts at 640, 480 and ends at -1,
        // -1. This count is what proves that something was drawn.
        EXPECT_GT(pixelsOf(2).size(), 100u);
        graph::CloseGraph();
        EXPECT_EQ(tm.machine.heap().freeBytes(), heapBefore);
    }
}

// Drawing costs by its work: a call, each segment and each pixel (off the screen too);
// clearing by the bytes of a plane.
TEST_F(GraphTest, DrawingCostsByItsWorkAndPaletteLoadsAFewMicroseconds) {
    start();
    // Loads the font before any clock reading, so that its loading does not count as drawing time.
    graph::SetTextStyle(graph::triplexFont, graph::horizDir, 9);
    struct Case {
        const char* what;
        void (*operation)();
        pc::TimeNs costNs;
    };
    const pc::TimeNs port = tm.machine.config().portAccessNs;
    // The second line covers x 630 to 645 and is charged for 16 pixels, though only 10 are on the
    // screen. A palette load is four port writes: the entry number and three components.
    for (const Case& c : std::vector<Case>{
             {"Line", [] { graph::Line(0, 0, 639, 479); }, graph::drawingTimeNs(1, 640)},
             {"Line off the screen", [] { graph::Line(630, 10, 645, 10); },
              graph::drawingTimeNs(1, 16)},
             {"ClearDevice", [] { graph::ClearDevice(); }, graph::clearingTimeNs(640, 480)},
             {"SetRGBPalette", [] { graph::SetRGBPalette(3, 1, 2, 3); }, 4 * port},
             {"SetColor", [] { graph::SetColor(3); }, 0},
         }) {
        SCOPED_TRACE(c.what);
        const pc::TimeNs before = tm.machine.now();
        c.operation();
        // Equality holds because the machine's own clock is read, which does not depend on the
        // speed of the host.
        EXPECT_EQ(tm.machine.now() - before, c.costNs);
    }
    // Text by its strokes: a longer word takes longer, and a word of the logo with the
    // clearing before it stays well inside a frame of the 640x480 mode.
    auto textNs = [&](const char* text) {
        const pc::TimeNs before = tm.machine.now();
        graph::OutTextXY(20, 50, text);
        return tm.machine.now() - before;
    };
    const pc::TimeNs shortNs = textNs("Ta.");
    const pc::TimeNs longNs = textNs("Quenthalery");
    EXPECT_GT(shortNs, graph::drawingTimeNs(20, 200));
    // 11 characters against 3, so the bound of three times lies a little below the ratio of the
    // lengths.
    EXPECT_GT(longNs, 3 * shortNs);
    EXPECT_LT(graph::clearingTimeNs(640, 480) + 3 * longNs, tm.machine.vga().retracePeriodNs());
}

TEST_F(GraphTest, ObserverSeesEachOperationAfterItDrew) {
    start();
    std::vector<graph::Operation> seen;
    std::vector<std::size_t> inkAtCall;
    graph::setObserver([&](const graph::Operation& op) {
        seen.push_back(op);
        // Counts the pixels still at 0, so more ink gives a smaller number. Taken inside the call,
        // it tells whether the drawing was already done.
        inkAtCall.push_back(pixelsOf(0).size());
    });
    graph::SetColor(9);
    graph::Line(630, 10, 645, 10);
    graph::OutTextXY(1, 2, "Ta.");
    // The observer refers to local variables of this test, so it has to be removed before they go.
    // The clearing that follows must then leave no record.
    graph::setObserver({});
    graph::ClearDevice();
    // SetColor is not reported, which leaves the line and the text. The indexing below relies on
    // this size.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, graph::Operation::Kind::line);
    // x 640 to 645 lie beyond the right edge: 6 pixels. The other 10, from 630 to 639, are the
    // ones missing from the count of zeros below.
    EXPECT_EQ(seen[0].clippedPixels, 6);
    EXPECT_EQ(seen[0].colour, 9);
    EXPECT_EQ(inkAtCall[0], 640u * 480u - 10u);
    EXPECT_EQ(seen[1].kind, graph::Operation::Kind::outText);
    EXPECT_EQ(seen[1].clippedPixels, 0);
    EXPECT_EQ(seen[1].x1, 1);
}

}  // namespace
