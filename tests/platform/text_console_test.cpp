// The text console on the emulated screen: the teletype's control characters, wrapping and
// scrolling, the clear, line reads from the BIOS buffer with echo and the terminal's lines
// typed into it, and how text mode's cells look.
#include <gtest/gtest.h>

#include "platform/pc/line_input.h"
#include "platform/services.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::TestMachine;

std::string row(pc::Machine& m, int r) {
    std::string text;
    for (int c = 0; c < pc::Vga::textColumns; ++c) {
        text += static_cast<char>(m.textScreen().cell(c, r) & 0xFF);
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

void typeKeys(pc::Machine& m, std::string_view text) {
    for (const char c : text) {
        ASSERT_TRUE(m.keyboard().push(pc::keyWordForCharacter(static_cast<uint8_t>(c))));
    }
}

TEST(Teletype, ControlCharactersWrappingAndScrolling) {
    struct Case {
        std::string text;
        std::vector<std::string> rows;  // from the top
        int column;
        int row;
    };
    std::string wide(81, 'w');
    wide.back() = 'X';
    std::string lines;
    for (int i = 0; i <= 25; ++i) {
        lines += "L" + std::to_string(i) + "\n";
    }
    const Case cases[] = {
        {"AB\rC", {"CB"}, 1, 0},
        {"A\nB", {"A", "B"}, 1, 1},
        {"AB\bC", {"AC"}, 2, 0},
        {"\bX", {"X"}, 1, 0},
        {"A\aB", {"AB"}, 2, 0},
        {wide, {std::string(80, 'w'), "X"}, 1, 1},
        // 26 line ends: the first two lines scrolled off the top, the bottom one blank.
        {lines, {"L2", "L3"}, 0, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 12));
        TestMachine t;
        platform::consoleWrite(c.text);
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            EXPECT_EQ(row(t.machine, static_cast<int>(r)), c.rows[r]) << "row " << r;
        }
        EXPECT_EQ(t.machine.textScreen().cursorColumn(), c.column);
        EXPECT_EQ(t.machine.textScreen().cursorRow(), c.row);
        EXPECT_EQ(t.machine.vga().cursorCell(), c.row * 80 + c.column);
        // The terminal gets the text as written.
        EXPECT_EQ(t.console.output, c.text);
    }
    TestMachine t;
    platform::consoleWrite(lines);
    EXPECT_EQ(row(t.machine, 23), "L25");
    EXPECT_EQ(row(t.machine, 24), "");
}

TEST(Teletype, ClearFillsTheCurrentAttributeAndHomesTheCursor) {
    TestMachine t;
    platform::consoleWrite("text\nmore");
    t.machine.textScreen().attribute = 0x1E;
    platform::consoleClear();
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            ASSERT_EQ(t.machine.textScreen().cell(c, r), 0x1E20) << c << "," << r;
        }
    }
    EXPECT_EQ(t.machine.textScreen().cursorColumn(), 0);
    EXPECT_EQ(t.machine.textScreen().cursorRow(), 0);
    EXPECT_FALSE(t.machine.textScreen().holdsText());
    // The terminal keeps what it showed.
    EXPECT_EQ(t.console.output, "text\nmore");
}

TEST(LineRead, KeysFromTheBufferAreEchoedAndEdited) {
    TestMachine t;
    platform::consoleWrite("Continue y/n ?");
    typeKeys(t.machine, "ab\bc\r");
    EXPECT_EQ(platform::consoleReadLine(), "ac");
    EXPECT_EQ(row(t.machine, 0), "Continue y/n ?ac");
    EXPECT_EQ(t.machine.textScreen().cursorRow(), 1);
    EXPECT_EQ(t.machine.textScreen().cursorColumn(), 0);
    // Keys typed in the window show on the terminal too, as the screen shows them.
    EXPECT_EQ(t.console.output, "Continue y/n ?ab\b \bc\n");
    // Backspace on an empty line, function keys and arrows add nothing.
    t.machine.keyboard().push(0x0E08);
    t.machine.keyboard().push(0x4200);
    t.machine.keyboard().push(0x4800);
    typeKeys(t.machine, "y\r");
    EXPECT_EQ(platform::consoleReadLine(), "y");
}

TEST(LineRead, TerminalLinesAreTypedIntoTheEmptyBuffer) {
    TestMachine t;
    const std::string longLine = "a line far longer than the fifteen keys the buffer holds";
    t.console.input = {longLine, std::string(300, 'x'), "y"};
    EXPECT_EQ(platform::consoleReadLine(), longLine);
    EXPECT_EQ(row(t.machine, 0), longLine);
    // The terminal showed what it typed; the mirror does not repeat it.
    EXPECT_EQ(t.console.output, "");
    // At most 255 characters are kept.
    EXPECT_EQ(platform::consoleReadLine(), std::string(255, 'x'));
    // Keys already waiting come first; the terminal's line waits for the next read.
    typeKeys(t.machine, "n\r");
    EXPECT_EQ(platform::consoleReadLine(), "n");
    EXPECT_EQ(platform::consoleReadLine(), "y");
    // The end of input, with nothing else to type: an empty line, nothing echoed.
    const auto before = t.machine.textScreen().cursorRow();
    EXPECT_EQ(platform::consoleReadLine(), "");
    EXPECT_EQ(t.machine.textScreen().cursorRow(), before);
    EXPECT_TRUE(t.machine.keyboard().count() == 0);
}

// A font whose glyph 'A' has one dot row, 0x81 in row 3; glyph C4h (a line) is full in
// row 8, so its 9th dot repeats the 8th.
pc::TextFont testFont() {
    pc::TextFont font{};
    font['A' * 16 + 3] = 0x81;
    font[0xC4 * 16 + 8] = 0xFF;
    return font;
}

std::array<uint8_t, 3> dot(const pc::DisplayImage& image, int x, int y) {
    const uint8_t* p = image.rgb.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
    return {p[0], p[1], p[2]};
}

TEST(TextMode, CellsAreNineDotsWithTheTextColoursCursorAndBlinking) {
    TestMachine t;
    pc::Machine& m = t.machine;
    m.vga().loadFont(testFont());
    uint8_t* cells = m.memory().at(pc::Vga::textMemoryPhysical);
    cells[0] = 'A';
    cells[1] = 0x1F;  // white on blue
    cells[2] = 0xC4;
    cells[3] = 0x06;  // brown on black
    cells[4] = 'A';
    cells[5] = 0x87;  // blinking light grey
    m.textScreen().setCursor(5, 0);
    const std::array<uint8_t, 3> blue{0, 0, 170}, white{255, 255, 255}, brown{170, 85, 0},
        grey{170, 170, 170}, black{0, 0, 0};

    pc::DisplayImage image = m.vga().displayedImage();
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 400);
    EXPECT_EQ(dot(image, 0, 3), white);
    EXPECT_EQ(dot(image, 1, 3), blue);
    EXPECT_EQ(dot(image, 7, 3), white);
    EXPECT_EQ(dot(image, 8, 3), blue) << "the 9th dot of a letter stays blank";
    EXPECT_EQ(dot(image, 0, 0), blue);
    EXPECT_EQ(dot(image, 9 + 7, 8), brown);
    EXPECT_EQ(dot(image, 9 + 8, 8), brown) << "line graphics repeat the 8th dot";
    EXPECT_EQ(dot(image, 18, 3), grey);
    // The cursor: scan lines 13 and 14 of its cell in the cell's colour, blinking every 8
    // frames; bit 7 of the attribute blinks the character every 16 frames.
    EXPECT_EQ(dot(image, 45, 13), grey);
    EXPECT_EQ(dot(image, 53, 14), grey);
    EXPECT_EQ(dot(image, 45, 12), black);
    const uint64_t change = m.vga().changeCount();
    m.scheduler().waitUntil(m.now() + 9 * m.vga().retracePeriodNs());
    EXPECT_NE(m.vga().changeCount(), change);
    image = m.vga().displayedImage();
    EXPECT_EQ(dot(image, 45, 13), black);
    EXPECT_EQ(dot(image, 18, 3), grey);
    m.scheduler().waitUntil(m.now() + 8 * m.vga().retracePeriodNs());
    image = m.vga().displayedImage();
    EXPECT_EQ(dot(image, 18, 3), black) << "the blinking character is off";
    EXPECT_EQ(dot(image, 45, 13), grey);
    // The recorder's indexed picture is the same through its palette.
    pc::IndexedImage indexed;
    m.vga().renderIndexed(indexed);
    ASSERT_EQ(indexed.width, 720);
    ASSERT_EQ(indexed.indices.size(), 720u * 400);
    int differing = 0;
    for (std::size_t i = 0; i < indexed.indices.size(); ++i) {
        const auto& c = indexed.palette[indexed.indices[i]];
        differing += std::equal(c.begin(), c.end(), image.rgb.begin() + 3 * i) ? 0 : 1;
    }
    EXPECT_EQ(differing, 0);

    // Without glyphs the cells show their backgrounds only; a mode set blanks the screen.
    TestMachine bare;
    bare.machine.memory().at(pc::Vga::textMemoryPhysical)[0] = 'A';
    bare.machine.memory().at(pc::Vga::textMemoryPhysical)[1] = 0x1F;
    image = bare.machine.vga().displayedImage();
    EXPECT_EQ(dot(image, 0, 3), blue);
    EXPECT_TRUE(bare.machine.textScreen().holdsText());
    platform::biosSetVideoMode(0x03);
    EXPECT_FALSE(bare.machine.textScreen().holdsText());
    EXPECT_EQ(platform::biosVideoMode(), 0x03);
}

}  // namespace
