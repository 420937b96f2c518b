// The VGA as the demo uses it: text mode 03h, mode 13h (320x200, 256 colours, the frame
// in conventional memory at A0000h), the 640x480 16-colour mode 12h (kept as one 4-bit
// colour index per pixel, shown through DAC entries 0..15), the DAC at 3C7h-3C9h with
// 6-bit components, and input status 3DAh with the vertical retrace in bit 3.
// Not emulated: planes, latches, write modes, the CRTC and the attribute controller
// (its palette is the identity, so colour c of mode 12h shows DAC entry c).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/pc/machine_time.h"
#include "platform/pc/port_bus.h"

namespace pc {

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

class Vga : public PortDevice {
  public:
    static constexpr uint16_t dacReadIndexPort = 0x3C7;
    static constexpr uint16_t dacWriteIndexPort = 0x3C8;
    static constexpr uint16_t dacDataPort = 0x3C9;
    static constexpr uint16_t inputStatusPort = 0x3DA;

    static constexpr int graphicsWidth = 640;
    static constexpr int graphicsHeight = 480;

    Vga(const Clock& clock, Memory& memory);

    // int 10h AH=00h. Gives false for a mode it does not have (or one refused for a test).
    bool setMode(uint8_t mode);
    void refuseMode(uint8_t mode) { refusedMode_ = mode; }
    uint8_t mode() const { return mode_; }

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
    // Bumped whenever what the display shows may have changed.
    uint64_t changeCount() const { return changes_; }
    void noteChange() { ++changes_; }

  private:
    const Clock& clock_;
    Memory& memory_;
    uint8_t mode_ = 0x03;
    int refusedMode_ = -1;
    std::array<Rgb6, 256> dac_{};
    uint8_t dacWriteIndex_ = 0;
    uint8_t dacReadIndex_ = 0;
    uint8_t dacWriteComponent_ = 0;
    uint8_t dacReadComponent_ = 0;
    std::vector<uint8_t> graphics_;
    uint64_t changes_ = 0;
    TimeNs lastStatusReadNs_ = -1;
};

// The palette that a mode set loads: 0-15 the 16 colours, 16-31 a grey ramp, 32-247 the
// hue rings, 248-255 black.
const std::array<Rgb6, 256>& standardVgaPalette();
// 6-bit component to 8 bits, the one rule used by the window and by screenshots.
constexpr uint8_t widen6To8(uint8_t c) {
    return static_cast<uint8_t>(((c & 63) << 2) | ((c & 63) >> 4));
}

}  // namespace pc
