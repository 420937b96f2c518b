/*
 * Draws four screens in a fixed order, each relying on the state the one before left behind. The
 * credits appear at once and end in a fade-out; from then on text is drawn while the palette is
 * dark and shown by fadeIn. Colour, text style and palette are shared through the graphics
 * library, so moving or dropping a screen changes the look of the next.
 */
#include "intro/title_sequence.h"

#include <iterator>

#include "config/settings.h"
#include "driver/program_exit.h"
#include "platform/graph/graph.h"
#include "platform/services.h"
#include "platform/timing.h"

namespace intro {

namespace {

constexpr uint16_t greyColour = 7;
// Red is 1 and blue is 4 by the bit order of the fades' palette, the reverse of the library's
// default colours, so these names hold only after a fade has loaded the palette.
constexpr uint16_t redColour = 1;
constexpr uint16_t blueColour = 4;
constexpr uint16_t creditsColour = 2;
constexpr uint16_t blackColour = 0;

struct Point {
    int16_t x = 0;
    int16_t y = 0;
};

// The position is in screen pixels; the leading spaces in some texts are part of the layout.
struct TextLine {
    Point at;
    const char* text = "";
};

constexpr TextLine credits[] = {
    {{20, 100}, " Course work of Arvid Kelnor, group PM-31."},
    {{20, 130}, "         \"Wireframe models in real time\"."},
    {{20, 220}, "The author thanks Miroslav Dannet for"},
    {{280, 250}, "part of the given literature,"},
    {{280, 280}, "and Lena Osvaldi for the"},
    {{280, 310}, "model of the plane and etc."},
    {{420, 370}, "Ta.Ed.Quen."},
    {{250, 440}, "Varnsk, 1997"},
};

constexpr TextLine motto[] = {
    {{20, 150}, "  All people like authority. I like autority"},
    {{20, 180}, "above the processor. It should not carry out"},
    {{20, 210}, "any commands without mine is conducted."},
    {{400, 260}, "Sir Morvan."},
};

struct LogoWords {
    platform::ShortString first;
    platform::ShortString second;
    platform::ShortString third;
};

void drawLines(const TextLine* lines, int count) {
    for (int i = 0; i < count; ++i) {
        graph::OutTextXY(lines[i].at.x, lines[i].at.y, lines[i].text);
    }
}

void drawLogo(const LogoWords& words, Point p1, Point p2, Point p3) {
    graph::SetColor(greyColour);
    graph::OutTextXY(p1.x, p1.y, words.first);
    graph::SetColor(redColour);
    graph::OutTextXY(p2.x, p2.y, words.second);
    graph::SetColor(blueColour);
    graph::OutTextXY(p3.x, p3.y, words.third);
}

// One frame of the logo animations, started by the next vertical retrace.
void animationStep(const LogoWords& words, Point p1, Point p2, Point p3) {
    graph::SetColor(greyColour);
    platform::waitRetrace();
    graph::ClearDevice();
    graph::OutTextXY(p1.x, p1.y, words.first);
    graph::SetColor(redColour);
    graph::OutTextXY(p2.x, p2.y, words.second);
    graph::SetColor(blueColour);
    graph::OutTextXY(p3.x, p3.y, words.third);
}

// Coordinates are worked out as int, and a braced Point refuses an int that may not fit, so the
// sum is narrowed here.
int16_t add(int a, int b) {
    return static_cast<int16_t>(a + b);
}

// Black columns from right to left: one line and one pause per column.
void wipe(uint16_t& step, uint16_t columns, int16_t rightEdge, int16_t top, int16_t bottom) {
    // Draws in the current colour, so the caller sets black first. With 505 columns and right edge
    // 640, x runs from 639 down to 135.
    for (step = 1; step <= columns; ++step) {
        const int16_t x = add(rightEdge, -step);
        graph::Line(x, top, x, bottom);
        platform::scaledWait(10);
    }
}

void showCredits() {
    graph::SetBkColor(blackColour);
    graph::SetColor(creditsColour);
    graph::SetTextStyle(graph::triplexFont, graph::horizDir, 3);
    drawLines(credits, static_cast<int>(std::size(credits)));
    waitForKey();
    fadeOut(100);
    graph::ClearDevice();
}

// Sets neither colour nor text style: both are still those of showCredits. The text is drawn
// unseen, since the palette is dark until fadeIn.
void showMotto() {
    drawLines(motto, static_cast<int>(std::size(motto)));
    fadeIn(100);
    waitForKey();
    fadeOut(100);
    graph::ClearDevice();
}

void showLogo() {
    const Point firstAt{20, 50};
    const Point secondAt{20, 150};
    const Point thirdAt{20, 240};
    LogoWords words{"Talvoresko", "Edro", "Quenthalery"};
    uint16_t step = 0;

    graph::SetTextStyle(graph::triplexFont, graph::horizDir, 9);
    drawLogo(words, firstAt, secondAt, thirdAt);
    fadeIn(40);
    platform::scaledWait(400);

    graph::SetColor(blackColour);
    // The three wipes cut the long words from the right, leaving what lies left of x 135, 100 and
    // 225.
    wipe(step, 505, 640, 70, 180);
    wipe(step, 140, 240, 180, 280);
    wipe(step, 415, 640, 230, 380);

    // The short words go to the same three points without clearing the screen, over what the wipes
    // left.
    words = {"Ta.", "Ed.", "Quen."};
    drawLogo(words, firstAt, secondAt, thirdAt);
    platform::scaledWait(1000);

    // The first word sinks from y 51 to 150, the line on which all three words will meet.
    for (step = 1; step <= 100; ++step) {
        animationStep(words, {20, add(50, step)}, {20, 150}, {20, 240});
    }
    for (step = 1; step <= 140; ++step) {
        animationStep(words, {20, 150}, {add(20, step), 150}, {20, 240});
    }
    // The third word moves two pixels right per frame and one up every second frame: at step 180
    // it is at 20 + 360 = 380 and 240 - 90 = 150.
    for (step = 1; step <= 180; ++step) {
        animationStep(words, {20, 150}, {160, 150}, {add(20, 2 * step), add(240, -(step / 2))});
    }
    platform::scaledWait(200);
    // The outer words close in: the first two move right to x 80 and 220, the third left to 320.
    for (step = 1; step <= 60; ++step) {
        animationStep(words, {add(20, step), 150}, {add(160, step), 150}, {add(380, -step), 150});
    }
}

void showPresents() {
    // Fades out the last logo frame, which showLogo leaves on the screen.
    fadeOut(60);
    graph::ClearDevice();
    graph::SetColor(greyColour);
    graph::SetTextStyle(graph::triplexFont, graph::horizDir, 6);
    graph::OutTextXY(220, 180, "Presents");
    fadeIn(100);
    fadeOut(100);
}

}  // namespace

void titleSequence() {
    int16_t graphDriver = graph::vgaDriver;
    int16_t graphMode = graph::vgaHiMode;
    graph::InitGraph(graphDriver, graphMode, config::settings.bgiDirectory);
    const int16_t result = graph::GraphResult();
    // No CloseGraph on this path, as graphics mode was not started.
    if (result != graph::grOk) {
        platform::consoleWriteLine(graph::GraphErrorMsg(result));
        driver::askContinue("Edit C:\\SetupC.ini please.");
        return;
    }
    showCredits();
    showMotto();
    showLogo();
    showPresents();
    graph::CloseGraph();
}

}  // namespace intro
