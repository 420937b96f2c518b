// The library's state and operations over the current machine's VGA. Every operation is a
// service point; drawing costs machine time by the work it does (drawing_time.h), as it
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
#include "platform/pc/machine.h"

namespace graph {

namespace {

constexpr uint8_t graphicsVideoMode = 0x12;
constexpr int maxColour = 15;
// The largest block the library takes for a file, as a real-mode heap block.
constexpr uint32_t maxFileBytes = 0xFFF0;

// Pixels per font unit of the triplex font at size 4; the sizes scale from it.
constexpr double triplexNominalScale = 0.915;
constexpr std::array<double, 10> sizeFactors = {0.6,       2.0 / 3.0, 0.75, 1.0, 4.0 / 3.0,
                                                5.0 / 3.0, 2.0,       2.5,  3.0, 4.0};

// The 16 EGA colours: the first 16 entries of the palette a VGA mode set loads.
const pc::Rgb6& egaColour(uint8_t entry) {
    return pc::standardVgaPalette()[entry];
}

struct HeapBlock {
    platform::FarPtr address;
    uint32_t lengthBytes = 0;
};

struct GraphState {
    pc::Machine* machine = nullptr;  // the machine the library was started on
    bool active = false;
    int16_t result = grOk;
    uint8_t modeBefore = 0x03;
    platform::ShortString folder;
    std::optional<HeapBlock> driverBlock;
    std::optional<HeapBlock> fontBlock;
    std::optional<StrokeFont> triplex;
    uint8_t colour = maxColour;
    pc::Rgb6 entry0;  // what DAC entry 0 holds while the background is colour 0
    uint16_t font = defaultFont;
    bool upwards = false;
    uint16_t charSize = 1;
    std::function<void(const Operation&)> observer;
};

GraphState& state() {
    static GraphState s;
    return s;
}

pc::Machine& serviced() {
    pc::Machine& m = pc::currentMachine();
    m.service();
    return m;
}

// The library's state, dropped when it belongs to another machine (a test's earlier one).
GraphState& stateFor(pc::Machine& m) {
    GraphState& s = state();
    if (s.machine != &m) {
        auto observer = std::move(s.observer);
        s = GraphState{};
        s.observer = std::move(observer);
        s.machine = &m;
    }
    return s;
}

void notify(GraphState& s, const Operation& operation) {
    if (s.observer) {
        s.observer(operation);
    }
}

void spendDrawing(pc::Machine& m, pc::TimeNs drawingNs) {
    m.vga().noteChange();
    m.clock().spend(drawingNs);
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
int16_t loadFile(pc::Machine& m, std::string_view path, FileCodes codes,
                 std::optional<HeapBlock>& block, std::string& contents) {
    int16_t handle = -1;
    if (m.files().open(path, platform::FileMode::readOnly, handle) != 0) {
        return codes.notFound;
    }
    uint64_t fileBytes = 0;
    int16_t code = grOk;
    if (m.files().size(handle, fileBytes) != 0) {
        code = grIOerror;
    } else if (fileBytes > maxFileBytes) {
        code = codes.noMemory;
    } else if (const auto sizeBytes = static_cast<uint32_t>(fileBytes);
               auto address = m.heap().allocate(std::max<uint32_t>(sizeBytes, 1))) {
        block = HeapBlock{*address, std::max<uint32_t>(sizeBytes, 1)};
        uint8_t* bytes = m.memory().at(platform::physicalAddress(*address));
        uint16_t got = 0;
        if (m.files().read(handle, bytes, static_cast<uint16_t>(sizeBytes), got) != 0 ||
            got != sizeBytes) {
            code = grIOerror;
        } else {
            contents.assign(reinterpret_cast<const char*>(bytes), got);
        }
    } else {
        code = codes.noMemory;
    }
    m.files().close(handle);
    return code;
}

void releaseBlock(pc::Machine& m, std::optional<HeapBlock>& block) {
    if (block) {
        m.heap().release(block->address, block->lengthBytes);
        block.reset();
    }
}

void releaseAll(pc::Machine& m, GraphState& s) {
    releaseBlock(m, s.fontBlock);
    releaseBlock(m, s.driverBlock);
    s.triplex.reset();
}

int16_t startGraphics(pc::Machine& m, GraphState& s, int16_t& driver, int16_t& mode,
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
    if (const int16_t code = loadFile(m, path, driverCodes, s.driverBlock, contents);
        code != grOk) {
        releaseBlock(m, s.driverBlock);
        return code;
    }
    if (!isDriverFile(contents)) {
        releaseBlock(m, s.driverBlock);
        return grInvalidDriver;
    }
    const uint8_t modeBefore = m.vga().mode();
    if (platform::biosSetVideoMode(graphicsVideoMode) != 0) {
        releaseBlock(m, s.driverBlock);
        return grNotDetected;
    }
    s.modeBefore = modeBefore;
    for (uint8_t entry = 0; entry < 16; ++entry) {
        m.vga().setDacEntry(entry, egaColour(entry));
    }
    m.vga().noteChange();
    s.folder = pathToDriver;
    s.active = true;
    s.colour = maxColour;
    s.entry0 = egaColour(0);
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

void loadTriplex(pc::Machine& m, GraphState& s) {
    std::string contents;
    const platform::ShortString path = filePath(s.folder, triplexFontFileName);
    int16_t code = loadFile(m, path, fontCodes, s.fontBlock, contents);
    if (code == grOk) {
        s.triplex = parseJhf(contents);
        if (s.triplex) {
            applyTriplexMetrics(*s.triplex);
        } else {
            code = grInvalidFont;
        }
    }
    if (code != grOk) {
        releaseBlock(m, s.fontBlock);
        s.result = code;
    }
}

// The active state, or nothing (and grNoInitGraph) before InitGraph.
GraphState* activeState(pc::Machine& m) {
    GraphState& s = stateFor(m);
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
    pc::Machine& m = serviced();
    GraphState& s = stateFor(m);
    if (s.active) {
        releaseAll(m, s);
        s.active = false;
    }
    s.result = startGraphics(m, s, driver, mode, pathToDriver);
    if (s.result != grOk) {
        driver = s.result;
    }
}

int16_t GraphResult() {
    GraphState& s = stateFor(serviced());
    const int16_t result = s.result;
    s.result = grOk;
    return result;
}

void SetBkColor(uint16_t colour) {
    pc::Machine& m = serviced();
    GraphState* s = activeState(m);
    if (s == nullptr) {
        return;
    }
    // The background shows through pixel value 0: entry 0 takes the colour's look.
    const auto c = static_cast<uint8_t>(colour & maxColour);
    m.vga().setDacEntry(0, c == 0 ? s->entry0 : m.vga().dac()[c]);
    m.vga().noteChange();
}

void SetColor(uint16_t colour) {
    pc::Machine& m = serviced();
    if (GraphState* s = activeState(m)) {
        s->colour = static_cast<uint8_t>(colour & maxColour);
    }
}

void SetTextStyle(uint16_t font, uint16_t direction, uint16_t charSize) {
    pc::Machine& m = serviced();
    GraphState* s = activeState(m);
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
        loadTriplex(m, *s);
    } else if (font != defaultFont && font != triplexFont) {
        // Only the triplex font has a file among ours.
        s->result = grFontNotFound;
    }
}

void OutTextXY(int16_t x, int16_t y, std::string_view text) {
    pc::Machine& m = serviced();
    GraphState* s = activeState(m);
    if (s == nullptr) {
        return;
    }
    double scale = 1.0;
    const StrokeFont& font = currentFont(*s, scale);
    uint8_t* pixels = m.vga().graphicsPixels();
    const uint8_t colour = s->colour;
    int segments = 0;
    LinePixels work;
    strokeText(font, scale, s->upwards, x, y, text, [&](int x1, int y1, int x2, int y2) {
        const LinePixels line = plotLine(pixels, x1, y1, x2, y2, colour);
        ++segments;
        work.plotted += line.plotted;
        work.clipped += line.clipped;
    });
    spendDrawing(m, drawingTimeNs(segments, work.plotted + work.clipped));
    notify(*s, {Operation::Kind::outText, x, y, 0, 0, colour, text, work.clipped});
}

void ClearDevice() {
    pc::Machine& m = serviced();
    GraphState* s = activeState(m);
    if (s == nullptr) {
        return;
    }
    std::fill_n(m.vga().graphicsPixels(), screenWidth * screenHeight, uint8_t{0});
    spendDrawing(m, clearingTimeNs(screenWidth, screenHeight));
    notify(*s, {Operation::Kind::clearDevice, 0, 0, 0, 0, 0, {}, 0});
}

void SetRGBPalette(int16_t colourNumber, int16_t red, int16_t green, int16_t blue) {
    pc::Machine& m = serviced();
    GraphState* s = activeState(m);
    if (s == nullptr) {
        return;
    }
    if (colourNumber < 0 || colourNumber > maxColour) {
        s->result = grError;
        return;
    }
    // Through the DAC's ports, as the driver does it.
    pc::PortBus& ports = m.ports();
    ports.out(pc::Vga::dacWriteIndexPort, static_cast<uint8_t>(colourNumber));
    ports.out(pc::Vga::dacDataPort, static_cast<uint8_t>(red & 63));
    ports.out(pc::Vga::dacDataPort, static_cast<uint8_t>(green & 63));
    ports.out(pc::Vga::dacDataPort, static_cast<uint8_t>(blue & 63));
    m.clock().spend(4 * m.config().portAccessNs);
    if (colourNumber == 0) {
        s->entry0 = m.vga().dac()[0];
    }
    m.vga().noteChange();
    notify(*s, {Operation::Kind::setPalette, colourNumber, 0, 0, 0, 0, {}, 0});
}

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    pc::Machine& m = serviced();
    GraphState* s = activeState(m);
    if (s == nullptr) {
        return;
    }
    const LinePixels line = plotLine(m.vga().graphicsPixels(), x1, y1, x2, y2, s->colour);
    spendDrawing(m, drawingTimeNs(1, line.plotted + line.clipped));
    notify(*s, {Operation::Kind::line, x1, y1, x2, y2, s->colour, {}, line.clipped});
}

void CloseGraph() {
    pc::Machine& m = serviced();
    GraphState& s = stateFor(m);
    if (!s.active) {
        return;
    }
    releaseAll(m, s);
    s.active = false;
    platform::biosSetVideoMode(s.modeBefore);
}

}  // namespace graph
