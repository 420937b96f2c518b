// The graphics library that the title sequence draws through: the operations it calls,
// under their usual names, over the emulated VGA's 640x480 16-colour mode.
// Only the VGA driver (9) in its 640x480 mode (2) is there; text uses the stroked triplex
// font (font 1) read from the graphics folder, or a small built-in font when that file
// cannot be loaded. Not provided: viewports, fills, line styles, justification, images.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/short_string.h"

namespace graph {

// Results of GraphResult.
inline constexpr int16_t grOk = 0;
inline constexpr int16_t grNoInitGraph = -1;
inline constexpr int16_t grNotDetected = -2;
inline constexpr int16_t grFileNotFound = -3;
inline constexpr int16_t grInvalidDriver = -4;
inline constexpr int16_t grNoLoadMem = -5;
inline constexpr int16_t grNoScanMem = -6;
inline constexpr int16_t grNoFloodMem = -7;
inline constexpr int16_t grFontNotFound = -8;
inline constexpr int16_t grNoFontMem = -9;
inline constexpr int16_t grInvalidMode = -10;
inline constexpr int16_t grError = -11;
inline constexpr int16_t grIOerror = -12;
inline constexpr int16_t grInvalidFont = -13;
inline constexpr int16_t grInvalidFontNum = -14;

// Drivers and modes of InitGraph.
inline constexpr int16_t detect = 0;
inline constexpr int16_t vgaDriver = 9;
inline constexpr int16_t vgaHiMode = 2;

// Fonts and directions of SetTextStyle.
inline constexpr uint16_t defaultFont = 0;
inline constexpr uint16_t triplexFont = 1;
inline constexpr uint16_t horizDir = 0;
inline constexpr uint16_t vertDir = 1;

// The files the library reads from the folder given to InitGraph.
inline constexpr std::string_view driverFileName = "EGAVGA.GDV";
inline constexpr std::string_view triplexFontFileName = "ROWMANT.JHF";

// Looks for the driver file in pathToDriver (a DOS folder), loads it and switches to
// 640x480 with 16 colours, the EGA colours in entries 0..15. On failure driver is set to
// the error code, which GraphResult gives as well, and the display is left alone.
void InitGraph(int16_t& driver, int16_t& mode, std::string_view pathToDriver);
// The result of the last operation that can fail; reading it resets it to grOk.
int16_t GraphResult();
// The message for an error code.
platform::ShortString GraphErrorMsg(int16_t errorCode);

// Background colour; pixels of value 0 show it.
void SetBkColor(uint16_t colour);
// Colour of the lines and text that follow.
void SetColor(uint16_t colour);
// Font (0 built-in, 1 triplex), direction (0 horizontal, 1 upwards) and size 1..10.
// The triplex font file is read the first time font 1 is asked for; when it cannot be
// loaded, GraphResult reports why and the built-in font stands in.
void SetTextStyle(uint16_t font, uint16_t direction, uint16_t charSize);
// Text with its top-left corner at x, y.
void OutTextXY(int16_t x, int16_t y, std::string_view text);
// Every pixel to 0, the background.
void ClearDevice();
// DAC entry colourNumber (0..15) to red, green, blue (6 bits each); shows at once.
void SetRGBPalette(int16_t colourNumber, int16_t red, int16_t green, int16_t blue);
// A one-pixel line, both ends included, in the current colour.
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Leaves graphics mode for the video mode of before InitGraph and frees the memory taken.
void CloseGraph();

}  // namespace graph
