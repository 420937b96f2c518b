/*
 * Keeps the display's mode, DAC, cursor and retrace timing, and turns video memory or the mode 12h
 * surface into pixels. Port accesses step through the DAC one component at a time; a mode set
 * reloads it and may clear the memory. No retrace is stored as an event: it is worked out from the
 * clock's time within the frame period. Mode sets, DAC data writes, the font and the cursor raise
 * one counter, to which text mode adds its blink steps.
 */
#include "platform/pc/vga.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/pc/clock.h"
#include "platform/pc/memory.h"

namespace pc {

namespace {
// 70.09 Hz in modes 03h and 13h, 59.94 Hz at 640x480.
constexpr TimeNs period70HzNs = 14'268'000;
constexpr TimeNs period60HzNs = 16'683'000;
constexpr TimeNs retraceLengthNs = 63'600;

std::optional<VideoMode> videoModeNumbered(uint8_t number) {
    for (const VideoMode mode :
         {VideoMode::text, VideoMode::planar640x480, VideoMode::frame320x200}) {
        if (static_cast<uint8_t>(mode) == number) {
            return mode;
        }
    }
    return std::nullopt;
}

}  // namespace

Vga::Vga(const Clock& clock, Memory& memory)
    : clock_(clock), memory_(memory), graphics_(graphicsWidth * graphicsHeight, 0) {
    dac_ = standardVgaPalette();
}

bool Vga::setMode(uint8_t mode) {
    // Bit 7 of the BIOS mode number asks to keep video memory: 93h sets mode 13h without clearing.
    const uint8_t number = mode & 0x7F;
    const bool keepMemory = (mode & 0x80) != 0;
    const std::optional<VideoMode> named = videoModeNumbered(number);
    // A refusal comes before any change, so mode, palette, memory and change count stay as they
    // were.
    if (!named || number == refusedMode_) {
        return false;
    }
    if (mode_ == VideoMode::text) {
        // The count stays monotonic when text mode's blinking stops counting.
        changes_ += blinkSteps(clock_.now());
    }
    mode_ = *named;
    ++modeSets_;
    // Entries 0..15 of the standard palette are the 16 colours; with the identity
    // attribute palette mode 12h shows them directly.
    dac_ = mode_ == VideoMode::text ? textModePalette() : standardVgaPalette();
    if (!keepMemory) {
        if (mode_ == VideoMode::text) {
            // Blanks in light grey on black over the whole 32 KiB of text memory.
            uint8_t* text = memory_.at(textMemoryPhysical);
            for (int i = 0; i < 0x4000; ++i) {
                text[2 * i] = ' ';
                text[2 * i + 1] = 0x07;
            }
        } else {
            // The 64 KiB at A0000h and the separate mode 12h surface are both cleared, whichever
            // graphics mode was set, so neither keeps pixels from before.
            std::memset(memory_.at(videoMemoryPhysical), 0, 0x10000);
            std::fill(graphics_.begin(), graphics_.end(), uint8_t{0});
        }
    }
    cursorCell_ = 0;
    cursorFirstLine_ = 13;
    cursorLastLine_ = 14;
    dacWriteComponent_ = dacReadComponent_ = 0;
    noteChange();
    return true;
}

// Writes the fields in the order in which restoreState reads them; a field added or moved in one
// must change in the other too.
void Vga::saveState(StateWriter& out) const {
    out.put(mode_);
    out.put(refusedMode_);
    out.put(dac_);
    out.put(dacWriteIndex_);
    out.put(dacReadIndex_);
    out.put(dacWriteComponent_);
    out.put(dacReadComponent_);
    out.put(changes_);
    out.put(modeSets_);
    out.put(lastStatusReadNs_);
    out.put(cursorCell_);
    out.put(cursorFirstLine_);
    out.put(cursorLastLine_);
}

// The change count is put back as well, so it can go down across a restore. The port claim, the
// font and the mode 12h surface are left as they are.
void Vga::restoreState(StateReader& in) {
    in.get(mode_);
    in.get(refusedMode_);
    in.get(dac_);
    in.get(dacWriteIndex_);
    in.get(dacReadIndex_);
    in.get(dacWriteComponent_);
    in.get(dacReadComponent_);
    in.get(changes_);
    in.get(modeSets_);
    in.get(lastStatusReadNs_);
    in.get(cursorCell_);
    in.get(cursorFirstLine_);
    in.get(cursorLastLine_);
}

void Vga::claimPorts(PortBus& bus) {
    ports_ = bus.claim(portOwner, {portBlock}, *this);
}

uint8_t Vga::readPort(uint16_t port) {
    switch (port) {
        case inputStatusPort:
            return retraceSeenByRead(clock_.now()) ? 0x09 : 0x00;
        case dacDataPort: {
            const Rgb6& c = dac_[dacReadIndex_];
            const uint8_t value = dacReadComponent_ == 0   ? c.red
                                  : dacReadComponent_ == 1 ? c.green
                                                           : c.blue;
            // After blue the index moves on by itself; as a uint8_t it wraps from 255 to 0, so 768
            // reads after one index write cover the whole DAC.
            if (++dacReadComponent_ == 3) {
                dacReadComponent_ = 0;
                ++dacReadIndex_;
            }
            return value;
        }
        case dacWriteIndexPort:
            return dacWriteIndex_;
        default:
            return 0xFF;
    }
}

void Vga::writePort(uint16_t port, uint8_t value) {
    switch (port) {
        case dacWriteIndexPort:
            dacWriteIndex_ = value;
            dacWriteComponent_ = 0;
            break;
        case dacReadIndexPort:
            dacReadIndex_ = value;
            dacReadComponent_ = 0;
            break;
        case dacDataPort: {
            Rgb6& c = dac_[dacWriteIndex_];
            // Only the low 6 bits are kept, so FFh stores 63. Each component takes effect at once
            // rather than with the third, so a picture rendered in between shows a half-changed
            // entry.
            const uint8_t component = value & 63;
            (dacWriteComponent_ == 0   ? c.red
             : dacWriteComponent_ == 1 ? c.green
                                       : c.blue) = component;
            if (++dacWriteComponent_ == 3) {
                dacWriteComponent_ = 0;
                ++dacWriteIndex_;
            }
            noteChange();
            break;
        }
        default:
            break;
    }
}

TimeNs Vga::retracePeriodNs() const {
    return mode_ == VideoMode::planar640x480 ? period60HzNs : period70HzNs;
}

// A retrace fills the first 63,600 ns of each period: at 70 Hz, 14,268,000 is inside one and
// 14,331,600 is just past it.
bool Vga::inRetrace(TimeNs t) const {
    return t % retracePeriodNs() < retraceLengthNs;
}

// Each call stores its time for the next one to compare with, so it must be made once per port
// read. In mode 13h, reads at 14,000,000 and 15,000,000 ns lie in periods 0 and 1 and are less
// than a period apart, so the second reports the retrace that came and went between them. A
// negative stored time means no read yet.
bool Vga::retraceSeenByRead(TimeNs t) {
    const TimeNs period = retracePeriodNs();
    // Only a read that follows the previous one closely is part of a poll loop.
    const bool missed = lastStatusReadNs_ >= 0 && t - lastStatusReadNs_ < period &&
                        t / period != lastStatusReadNs_ / period;
    lastStatusReadNs_ = t;
    return missed || inRetrace(t);
}

TimeNs Vga::nextRetraceStart(TimeNs t) const {
    if (inRetrace(t)) {
        return t;
    }
    const TimeNs period = retracePeriodNs();
    return (t / period + 1) * period;
}

void Vga::loadFont(const TextFont& font) {
    font_ = font;
    hasFont_ = true;
    noteChange();
}

// Only a real move raises the count, so setting the same cell again leaves changeCount as it was.
void Vga::setCursorCell(uint16_t cell) {
    if (cell != cursorCell_) {
        cursorCell_ = cell;
        noteChange();
    }
}

void Vga::setCursorLines(uint8_t first, uint8_t last) {
    cursorFirstLine_ = first;
    cursorLastLine_ = last;
    noteChange();
}

// One step is 8 frames, 114,144,000 ns, always by the 70 Hz period whatever the mode.
// renderTextIndices divides time the same way, so its own frame period must stay equal to this
// one, or the count would change at other moments than the picture.
uint64_t Vga::blinkSteps(TimeNs t) const {
    return static_cast<uint64_t>(t / period70HzNs / 8);
}

uint64_t Vga::changeCount() const {
    return mode_ == VideoMode::text ? changes_ + blinkSteps(clock_.now()) : changes_;
}

DisplayImage Vga::displayedImage() const {
    DisplayImage image;
    renderDisplay(image);
    return image;
}

void Vga::renderIndexed(IndexedImage& image) const {
    for (std::size_t i = 0; i < image.palette.size(); ++i) {
        image.palette[i] = {widen6To8(dac_[i].red), widen6To8(dac_[i].green),
                            widen6To8(dac_[i].blue)};
    }
    if (mode_ == VideoMode::planar640x480) {
        image.width = graphicsWidth;
        image.height = graphicsHeight;
        image.indices.resize(graphics_.size());
        // The surface can be written freely through graphicsPixels, so the upper bits are cut
        // here: a byte of 1Fh shows entry 15.
        std::transform(graphics_.begin(), graphics_.end(), image.indices.begin(),
                       [](uint8_t index) { return static_cast<uint8_t>(index & 0x0F); });
    } else if (mode_ == VideoMode::frame320x200) {
        image.width = 320;
        image.height = 200;
        const uint8_t* frame = memory_.at(videoMemoryPhysical);
        image.indices.assign(frame, frame + std::size_t{320} * 200);
    } else {
        image.width = textWidth;
        image.height = textHeight;
        renderTextIndices(image.indices);
    }
}

void Vga::renderDisplay(DisplayImage& image) const {
    // The DAC widened once, then one lookup per pixel.
    std::array<std::array<uint8_t, 3>, 256> rgb{};
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        rgb[i] = {widen6To8(dac_[i].red), widen6To8(dac_[i].green), widen6To8(dac_[i].blue)};
    }
    // Writes 3 bytes per pixel from the start of image.rgb without a bounds check, so each branch
    // must resize it before calling.
    auto paint = [&](const uint8_t* indices, std::size_t count, uint8_t mask) {
        uint8_t* out = image.rgb.data();
        for (std::size_t i = 0; i < count; ++i, out += 3) {
            const auto& c = rgb[indices[i] & mask];
            out[0] = c[0];
            out[1] = c[1];
            out[2] = c[2];
        }
    };
    if (mode_ == VideoMode::planar640x480) {
        image.width = graphicsWidth;
        image.height = graphicsHeight;
        image.rgb.resize(std::size_t{3} * graphicsWidth * graphicsHeight);
        paint(graphics_.data(), graphics_.size(), 0x0F);
    } else if (mode_ == VideoMode::frame320x200) {
        image.width = 320;
        image.height = 200;
        image.rgb.resize(std::size_t{3} * 320 * 200);
        paint(memory_.at(videoMemoryPhysical), std::size_t{320} * 200, 0xFF);
    } else {
        std::vector<uint8_t> indices;
        renderTextIndices(indices);
        image.width = textWidth;
        image.height = textHeight;
        image.rgb.resize(std::size_t{3} * textWidth * textHeight);
        paint(indices.data(), indices.size(), 0xFF);
    }
}

}  // namespace pc
