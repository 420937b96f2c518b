// The VGA as the demo uses it: text mode 03h (80x25 cells of character and attribute at
// B8000h, 9x16 dots each, shown as 720x400), mode 13h (320x200, 256 colours, the frame in
// conventional memory at A0000h), the 640x480 16-colour mode 12h (kept as one 4-bit
// colour index per pixel, shown through DAC entries 0..15), the DAC at 3C7h-3C9h with
// 6-bit components, and input status 3DAh with the vertical retrace in bit 3.
// Not emulated: planes, latches, write modes and the CRTC's and attribute controller's
// ports. Their state as a mode set leaves it is kept: in text mode the attribute palette
// of the 16 text colours, the cursor (location and scan lines, set by the BIOS), blinking
// in place of bright backgrounds; in mode 12h the palette is the identity, so colour c
// shows DAC entry c.
//
// Ports (the VGA's block 3C0h-3DFh, claimed whole as "VGA"; those not listed read FFh and
// ignore writes, the CRTC's, the sequencer's and the attribute controller's among them):
//   3C7h  w    DAC read index; the next read of 3C9h gives its red
//   3C8h  r/w  DAC write index; the next write of 3C9h sets its red
//   3C9h  r    the next component of the read index's entry (red, green, blue, then the
//              next entry)
//         w    the next component (6 bits) of the write index's entry, likewise
//   3DAh  r    input status 1: bits 3 and 0 set in the vertical retrace
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/pc/machine_time.h"
#include "platform/pc/port_bus.h"
#include "platform/pc/state_bytes.h"

namespace pc {

// The modes the VGA has, by their int 10h numbers.
enum class VideoMode : uint8_t {
    text = 0x03,           // 80x25 cells of 9x16 dots
    planar640x480 = 0x12,  // 16 colours
    frame320x200 = 0x13,   // 256 colours, a byte a pixel: the demo's frame loop
};

class Clock;
class Memory;

struct Rgb6 {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

// The picture the display shows: width x height pixels, 8-bit RGB, row-major.
struct DisplayImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// The same picture before the DAC: one palette index per pixel and the 256 colours they
// show, 8-bit RGB. Rendering a DisplayImage from it gives the same pixels.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;
    std::array<std::array<uint8_t, 3>, 256> palette{};
};

// The character generator of text mode: 256 glyphs of 16 rows, bit 7 the leftmost dot.
inline constexpr int glyphRows = 16;
using TextFont = std::array<uint8_t, 256 * glyphRows>;

class Vga : public PortDevice {
  public:
    static constexpr uint16_t dacReadIndexPort = 0x3C7;
    static constexpr uint16_t dacWriteIndexPort = 0x3C8;
    static constexpr uint16_t dacDataPort = 0x3C9;
    static constexpr uint16_t inputStatusPort = 0x3DA;
    static constexpr PortRange portBlock{0x3C0, 0x20};
    static constexpr std::string_view portOwner = "VGA";

    static constexpr int graphicsWidth = 640;
    static constexpr int graphicsHeight = 480;

    static constexpr uint32_t textMemoryPhysical = 0xB8000;
    static constexpr int textColumns = 80;
    static constexpr int textRows = 25;
    static constexpr int cellWidth = 9;
    static constexpr int textWidth = textColumns * cellWidth;  // 720
    static constexpr int textHeight = textRows * glyphRows;    // 400

    Vga(const Clock& clock, Memory& memory);

    // int 10h AH=00h. Gives false for a mode it does not have (or one refused for a test).
    bool setMode(uint8_t mode);
    void refuseMode(uint8_t mode) { refusedMode_ = mode; }
    uint8_t mode() const { return static_cast<uint8_t>(mode_); }
    VideoMode videoMode() const { return mode_; }

    // Claims portBlock; it is free again when the VGA goes.
    void claimPorts(PortBus& bus);
    uint8_t readPort(uint16_t port) override;
    void writePort(uint16_t port, uint8_t value) override;

    bool inRetrace(TimeNs t) const;
    // Bit 3 of 3DAh as a read at t sees it: set inside a retrace, and also when a retrace
    // began since a read less than a frame before, so that a poll loop on a busy or
    // sleeping host never misses one (a real CPU polls every microsecond; a host thread
    // may not).
    bool retraceSeenByRead(TimeNs t);
    // The start of the first retrace at or after t (t itself when inside one).
    TimeNs nextRetraceStart(TimeNs t) const;
    // The start of the last retrace at or before t.
    TimeNs lastRetraceStart(TimeNs t) const { return t - t % retracePeriodNs(); }
    TimeNs retracePeriodNs() const;

    const std::array<Rgb6, 256>& dac() const { return dac_; }
    void setDacEntry(uint8_t index, Rgb6 colour) { dac_[index] = colour; }

    // The glyphs text mode shows; without them the cells show only their backgrounds.
    void loadFont(const TextFont& font);
    bool hasFont() const { return hasFont_; }
    // The CRTC's cursor: the cell it marks (row * 80 + column) and its first and last scan
    // lines (13 and 14 after a mode set: an underline).
    void setCursorCell(uint16_t cell);
    uint16_t cursorCell() const { return cursorCell_; }
    void setCursorLines(uint8_t first, uint8_t last);

    // Mode 12h surface: one colour index 0..15 per pixel.
    uint8_t* graphicsPixels() { return graphics_.data(); }
    const uint8_t* graphicsPixels() const { return graphics_.data(); }

    // What the VGA shows now, through the DAC (6-bit components widened to 8 bits); a
    // monitor shows it from the next retrace on (retrace_latch.h).
    DisplayImage displayedImage() const;
    // The same into an image whose storage is reused (a frontend's per-frame path).
    void renderDisplay(DisplayImage& image) const;
    // What the display shows as indices and colours (a recorder's path: a quarter of the
    // bytes, and colours convert once per entry instead of once per pixel).
    void renderIndexed(IndexedImage& image) const;
    // Changes whenever what the display shows may have changed, text mode's blinking of
    // the cursor and of characters included.
    uint64_t changeCount() const;
    void noteChange() { ++changes_; }
    // Mode sets so far: video memory may hold other bytes after one.
    uint64_t modeSets() const { return modeSets_; }

    // The registers and counts; the mode 12h surface is kept apart (graphicsPixels), as a
    // keyframe keeps large memory, and the font is the launcher's, not the run's.
    void saveState(StateWriter& out) const;
    void restoreState(StateReader& in);

  private:
    // Text mode's 720x400 dots as the DAC entries they show.
    void renderTextIndices(std::vector<uint8_t>& indices) const;
    // Steps of text mode's blinking so far: the cursor turns every 8 frames, characters
    // every 16.
    uint64_t blinkSteps(TimeNs t) const;

    const Clock& clock_;
    Memory& memory_;
    VideoMode mode_ = VideoMode::text;
    int refusedMode_ = -1;
    std::array<Rgb6, 256> dac_{};
    uint8_t dacWriteIndex_ = 0;
    uint8_t dacReadIndex_ = 0;
    uint8_t dacWriteComponent_ = 0;
    uint8_t dacReadComponent_ = 0;
    std::vector<uint8_t> graphics_;
    uint64_t changes_ = 0;
    uint64_t modeSets_ = 0;
    TimeNs lastStatusReadNs_ = -1;
    TextFont font_{};
    bool hasFont_ = false;
    uint16_t cursorCell_ = 0;
    uint8_t cursorFirstLine_ = 13;
    uint8_t cursorLastLine_ = 14;
    PortClaim ports_;
};

// The palette that a mode set loads: 0-15 the 16 colours, 16-31 a grey ramp, 32-247 the
// hue rings, 248-255 black.
const std::array<Rgb6, 256>& standardVgaPalette();
// The DAC after a text mode set: entries 0..63 the 64 colours of the EGA (two bits per
// component), the rest as standardVgaPalette.
const std::array<Rgb6, 256>& textModePalette();
// 6-bit component to 8 bits, the one rule used by the window and by screenshots.
constexpr uint8_t widen6To8(uint8_t c) {
    return static_cast<uint8_t>(((c & 63) << 2) | ((c & 63) >> 4));
}

}  // namespace pc
