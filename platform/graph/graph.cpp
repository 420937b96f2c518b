// The library's state and operations, over the PC services as the program's own code uses
// them (files, heap, ports, the BIOS) and the 16-colour mode's surface. Every operation is
// a service point; drawing costs machine time by the work it does (drawing_time.h), as it
// took on a period machine, so an animation paced by the vertical retrace moves one step
// per retrace and the waits of a sequence keep their lengths.
#include "platform/graph/graph.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "platform/graph/builtin_font.h"
#include "platform/graph/drawing_time.h"
#include "platform/graph/driver_file.h"
#include "platform/graph/graph_observer.h"
#include "platform/graph/stroke_font.h"
#include "platform/graph/surface.h"
#include "platform/graph/triplex_metrics.h"
#include "platform/services.h"

namespace graph {

namespace {

constexpr uint8_t graphicsVideoMode = 0x12;
constexpr uint16_t dacWriteIndexPort = 0x3C8;
constexpr uint16_t dacDataPort = 0x3C9;
constexpr int maxColour = 15;
// The largest block the library takes for a file, as a real-mode heap block.
constexpr uint32_t maxFileBytes = 0xFFF0;

// Pixels per font unit of the triplex font at size 4; the sizes scale from it.
constexpr double triplexNominalScale = 0.915;
constexpr std::array<double, 10> sizeFactors = {0.6,       2.0 / 3.0, 0.75, 1.0, 4.0 / 3.0,
                                                5.0 / 3.0, 2.0,       2.5,  3.0, 4.0};

struct HeapBlock {
    platform::FarPtr address;
    uint16_t lengthBytes = 0;
};

struct GraphState {
    uint64_t machine = 0;  // the machine the library was started on (machineNumber)
    bool active = false;
    int16_t result = grOk;
    uint8_t modeBefore = 0x03;
    platform::ShortString folder;
    std::optional<HeapBlock> driverBlock;
    std::optional<HeapBlock> fontBlock;
    std::optional<StrokeFont> triplex;
    uint8_t colour = maxColour;
    platform::DacColour entry0;  // what DAC entry 0 holds while the background is colour 0
    uint16_t font = defaultFont;
    bool upwards = false;
    uint16_t charSize = 1;
    std::function<void(const Operation&)> observer;
};

GraphState& state() {
    static GraphState s;
    return s;
}

// The library's state after the service point that every operation starts with; dropped
// when it belongs to another machine (a test's earlier one).
GraphState& serviced() {
    platform::servicePoint();
    GraphState& s = state();
    if (const uint64_t machine = platform::machineNumber(); s.machine != machine) {
        auto observer = std::move(s.observer);
        s = GraphState{};
        s.observer = std::move(observer);
        s.machine = machine;
    }
    return s;
}

void notify(GraphState& s, const Operation& operation) {
    if (s.observer) {
        s.observer(operation);
    }
}

platform::ShortString filePath(std::string_view folder, std::string_view name) {
    platform::ShortString path(folder);
    if (!path.empty() && path.view().back() != '\\' && path.view().back() != ':') {
        path += "\\";
    }
    return path + name;
}

struct FileCodes {
    int16_t notFound = grFileNotFound;
    int16_t noMemory = grNoLoadMem;
};
constexpr FileCodes driverCodes{grFileNotFound, grNoLoadMem};
constexpr FileCodes fontCodes{grFontNotFound, grNoFontMem};

// Reads a file of the graphics folder into a block of the machine's heap.
// Gives grOk, or the code for a missing file or a block that cannot be had.
int16_t loadFile(std::string_view path, FileCodes codes, std::optional<HeapBlock>& block,
                 std::string& contents) {
    platform::ByteFile file;
    if (platform::openByteFile(file, path, platform::FileMode::readOnly) != 0) {
        return codes.notFound;
    }
    const uint64_t fileBytes = platform::byteFileSize(file);
    int16_t code = grOk;
    platform::FarPtr address;
    if (fileBytes > maxFileBytes) {
        code = codes.noMemory;
    } else if (const auto sizeBytes = static_cast<uint16_t>(fileBytes);
               platform::heapTryAllocate(std::max<uint16_t>(sizeBytes, 1), address)) {
        block = HeapBlock{address, std::max<uint16_t>(sizeBytes, 1)};
        uint8_t* bytes = platform::memoryAt(address);
        uint16_t got = 0;
        if (platform::tryReadBytes(file, bytes, sizeBytes, got) != 0 || got != sizeBytes) {
            code = grIOerror;
        } else {
            contents.assign(reinterpret_cast<const char*>(bytes), got);
        }
    } else {
        code = codes.noMemory;
    }
    platform::closeByteFile(file);
    return code;
}

void releaseBlock(std::optional<HeapBlock>& block) {
    if (block) {
        platform::heapFree(block->address, block->lengthBytes);
        block.reset();
    }
}

void releaseAll(GraphState& s) {
    releaseBlock(s.fontBlock);
    releaseBlock(s.driverBlock);
    s.triplex.reset();
}

int16_t startGraphics(GraphState& s, int16_t& driver, int16_t& mode,
                      std::string_view pathToDriver) {
    if (driver == detect) {
        driver = vgaDriver;
        mode = vgaHiMode;
    }
    if (driver != vgaDriver) {
        return grNotDetected;
    }
    if (mode != vgaHiMode) {
        return grInvalidMode;
    }
    std::string contents;
    const platform::ShortString path = filePath(pathToDriver, driverFileName);
    if (const int16_t code = loadFile(path, driverCodes, s.driverBlock, contents); code != grOk) {
        releaseBlock(s.driverBlock);
        return code;
    }
    if (!isDriverFile(contents)) {
        releaseBlock(s.driverBlock);
        return grInvalidDriver;
    }
    const uint8_t modeBefore = platform::biosVideoMode();
    // The mode set loads the standard palette, whose entries 0..15 are the EGA colours.
    if (platform::biosSetVideoMode(graphicsVideoMode) != 0) {
        releaseBlock(s.driverBlock);
        return grNotDetected;
    }
    s.modeBefore = modeBefore;
    s.folder = pathToDriver;
    s.active = true;
    s.colour = maxColour;
    s.entry0 = platform::biosReadDacRegister(0);
    s.font = defaultFont;
    s.upwards = false;
    s.charSize = 1;
    return grOk;
}

// The font that text is drawn in now: the built-in one unless the triplex font is loaded.
const StrokeFont& currentFont(const GraphState& s, double& scale) {
    const double factor = sizeFactors[static_cast<std::size_t>(s.charSize - 1)];
    if (s.font == triplexFont && s.triplex) {
        scale = triplexNominalScale * factor;
        return *s.triplex;
    }
    scale = s.charSize;
    return builtinFont();
}

void loadTriplex(GraphState& s) {
    std::string contents;
    const platform::ShortString path = filePath(s.folder, triplexFontFileName);
    int16_t code = loadFile(path, fontCodes, s.fontBlock, contents);
    if (code == grOk) {
        s.triplex = parseJhf(contents);
        if (s.triplex) {
            applyTriplexMetrics(*s.triplex);
        } else {
            code = grInvalidFont;
        }
    }
    if (code != grOk) {
        releaseBlock(s.fontBlock);
        s.result = code;
    }
}

// After the service point, the active state, or nothing (and grNoInitGraph) before
// InitGraph.
GraphState* activeState() {
    GraphState& s = serviced();
    if (!s.active) {
        s.result = grNoInitGraph;
        return nullptr;
    }
    return &s;
}

}  // namespace

void setObserver(std::function<void(const Operation&)> observer) {
    state().observer = std::move(observer);
}

void InitGraph(int16_t& driver, int16_t& mode, std::string_view pathToDriver) {
    GraphState& s = serviced();
    if (s.active) {
        releaseAll(s);
        s.active = false;
    }
    s.result = startGraphics(s, driver, mode, pathToDriver);
    if (s.result != grOk) {
        driver = s.result;
    }
}

int16_t GraphResult() {
    GraphState& s = serviced();
    const int16_t result = s.result;
    s.result = grOk;
    return result;
}

void SetBkColor(uint16_t colour) {
    GraphState* s = activeState();
    if (s == nullptr) {
        return;
    }
    // The background shows through pixel value 0: entry 0 takes the colour's look.
    const auto c = static_cast<uint8_t>(colour & maxColour);
    platform::biosSetDacRegister(0, c == 0 ? s->entry0 : platform::biosReadDacRegister(c));
}

void SetColor(uint16_t colour) {
    if (GraphState* s = activeState()) {
        s->colour = static_cast<uint8_t>(colour & maxColour);
    }
}

void SetTextStyle(uint16_t font, uint16_t direction, uint16_t charSize) {
    GraphState* s = activeState();
    if (s == nullptr) {
        return;
    }
    if (font > 4) {
        s->result = grInvalidFontNum;
        return;
    }
    if (direction > vertDir) {
        s->result = grError;
        return;
    }
    s->font = font;
    s->upwards = direction == vertDir;
    s->charSize = std::clamp<uint16_t>(charSize, 1, 10);
    if (font == triplexFont && !s->triplex) {
        loadTriplex(*s);
    } else if (font != defaultFont && font != triplexFont) {
        // Only the triplex font has a file among ours.
        s->result = grFontNotFound;
    }
}

void OutTextXY(int16_t x, int16_t y, std::string_view text) {
    GraphState* s = activeState();
    if (s == nullptr) {
        return;
    }
    double scale = 1.0;
    const StrokeFont& font = currentFont(*s, scale);
    uint8_t* pixels = platform::graphicsSurface();
    const uint8_t colour = s->colour;
    int segments = 0;
    LinePixels work;
    strokeText(font, scale, s->upwards, x, y, text, [&](int x1, int y1, int x2, int y2) {
        const LinePixels line = plotLine(pixels, x1, y1, x2, y2, colour);
        ++segments;
        work.plotted += line.plotted;
        work.clipped += line.clipped;
    });
    platform::spendCpuTime(drawingTimeNs(segments, work.plotted + work.clipped));
    notify(*s, {Operation::Kind::outText, x, y, 0, 0, colour, text, work.clipped});
}

void ClearDevice() {
    GraphState* s = activeState();
    if (s == nullptr) {
        return;
    }
    std::fill_n(platform::graphicsSurface(), screenWidth * screenHeight, uint8_t{0});
    platform::spendCpuTime(clearingTimeNs(screenWidth, screenHeight));
    notify(*s, {Operation::Kind::clearDevice, 0, 0, 0, 0, 0, {}, 0});
}

void SetRGBPalette(int16_t colourNumber, int16_t red, int16_t green, int16_t blue) {
    GraphState* s = activeState();
    if (s == nullptr) {
        return;
    }
    if (colourNumber < 0 || colourNumber > maxColour) {
        s->result = grError;
        return;
    }
    // Through the DAC's ports, as the driver does it.
    platform::outPort(dacWriteIndexPort, static_cast<uint8_t>(colourNumber));
    platform::outPort(dacDataPort, static_cast<uint8_t>(red & 63));
    platform::outPort(dacDataPort, static_cast<uint8_t>(green & 63));
    platform::outPort(dacDataPort, static_cast<uint8_t>(blue & 63));
    if (colourNumber == 0) {
        s->entry0 = platform::biosReadDacRegister(0);
    }
    notify(*s, {Operation::Kind::setPalette, colourNumber, 0, 0, 0, 0, {}, 0});
}

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    GraphState* s = activeState();
    if (s == nullptr) {
        return;
    }
    const LinePixels line = plotLine(platform::graphicsSurface(), x1, y1, x2, y2, s->colour);
    platform::spendCpuTime(drawingTimeNs(1, line.plotted + line.clipped));
    notify(*s, {Operation::Kind::line, x1, y1, x2, y2, s->colour, {}, line.clipped});
}

void CloseGraph() {
    GraphState& s = serviced();
    if (!s.active) {
        return;
    }
    releaseAll(s);
    s.active = false;
    platform::biosSetVideoMode(s.modeBefore);
}

}  // namespace graph
