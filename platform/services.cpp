// The services of services.h, carried out by the current machine's parts (the BIOS's by
// bios.h, the files by dos_files.h, the program's end by program_end.h). Each starts with
// a service point (scheduler.h).
#include "platform/services.h"

#include <cstring>
#include <string>

#include "platform/pc/machine.h"

namespace platform {

// consoleReadLine casts one LineKind to the other, so their numbers must agree; the build stops if
// yesNo or hold drift apart.
static_assert(static_cast<uint8_t>(LineKind::yesNo) == static_cast<uint8_t>(pc::LineKind::yesNo) &&
              static_cast<uint8_t>(LineKind::hold) == static_cast<uint8_t>(pc::LineKind::hold));

namespace {

// Runs the scheduler's service point before handing out the machine, so a caller acts on the state
// that the service left. Functions that use currentMachine directly skip this step.
pc::Machine& serviced() {
    pc::Machine& m = pc::currentMachine();
    m.scheduler().service();
    return m;
}

// A stable code address for a runtime error's report, made from where it was raised.
FarPtr codeLocation(const std::source_location& where) {
    uint32_t hash = 2166136261u;
    std::string_view file = where.file_name();
    if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
        // Only the name after the last slash is hashed, so the directory the source was built in
        // does not alter the address.
        file.remove_prefix(slash + 1);
    }
    for (char c : file) {
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    return {static_cast<uint16_t>(pc::programCodeSegment + (hash & 0x0FFF)),
            static_cast<uint16_t>(where.line() * 4)};
}

}  // namespace

uint8_t inPort(uint16_t port) {
    pc::Machine& m = serviced();
    // The value is read before the access's cost is spent, so the cost does not shift the time the
    // device sees. The scheduler hears of a 3DAh poll only after both.
    const uint8_t value = m.ports().in(port);
    m.clock().spend(m.config().portAccessNs);
    if (port == pc::Vga::inputStatusPort) {
        m.scheduler().noteRetracePoll();
    }
    return value;
}

void outPort(uint16_t port, uint8_t value) {
    pc::Machine& m = serviced();
    m.ports().out(port, value);
    m.clock().spend(m.config().portAccessNs);
}

uint8_t biosSetVideoMode(uint8_t mode) {
    return serviced().bios().setVideoMode(mode);
}

uint8_t biosVideoMode() {
    return serviced().bios().videoMode();
}

bool biosKeyWaiting() {
    return serviced().bios().keyWaiting();
}

uint16_t biosReadKey() {
    return serviced().bios().readKey();
}

void biosWait(uint32_t intervalUs) {
    serviced().bios().wait(intervalUs);
}

FarPtr heapAllocate(uint16_t lengthBytes) {
    pc::Machine& m = serviced();
    auto block = m.heap().allocate(lengthBytes);
    if (!block) {
        // This must not return, since the empty block would be dereferenced next. Callers that can
        // go on without the memory use heapTryAllocate, which leaves block untouched on failure.
        runtimeError(errorHeapOverflow);
    }
    return *block;
}

void heapFree(FarPtr block, uint16_t lengthBytes) {
    pc::Machine& m = serviced();
    if (!m.heap().release(block, lengthBytes)) {
        runtimeError(errorInvalidPointer);
    }
}

bool heapTryAllocate(uint16_t lengthBytes, FarPtr& block) {
    pc::Machine& m = serviced();
    auto got = m.heap().allocate(lengthBytes);
    if (!got) {
        return false;
    }
    block = *got;
    return true;
}

uint8_t* memoryAt(FarPtr p) {
    return pc::currentMachine().memory().at(physicalAddress(p));
}

void copyToVideoMemory(const uint8_t* source, uint16_t count) {
    serviced().copyFrameToVideo(source, count);
}

void copyChangesToVideoMemory(const uint8_t* source, uint16_t count, const ByteRun* changed,
                              int changedCount) {
    serviced().copyFrameChangesToVideo(source, count, changed, changedCount);
}

uint8_t* graphicsSurface() {
    pc::Vga& vga = pc::currentMachine().vga();
    // The VGA cannot see writes made through the pointer, so the count is raised on each call.
    // Drawing later through a kept pointer does not raise it; ask for the surface again.
    vga.noteChange();
    return vga.graphicsPixels();
}

void biosSetDacRegister(uint8_t entry, DacColour colour) {
    pc::Vga& vga = serviced().vga();
    // Goes past the port registers, so a half-finished port sequence keeps its place. setDacEntry
    // does not raise the change count itself, hence the noteChange after it.
    vga.setDacEntry(entry, {colour.red, colour.green, colour.blue});
    vga.noteChange();
}

DacColour biosReadDacRegister(uint8_t entry) {
    const pc::Rgb6 colour = serviced().vga().dac()[entry];
    return {colour.red, colour.green, colour.blue};
}

void servicePoint() {
    serviced();
}

void spendCpuTime(int64_t durationNs) {
    pc::currentMachine().clock().spend(durationNs);
}

uint64_t machineNumber() {
    return pc::currentMachine().number();
}

FarPtr codeAddress(InterruptProcedure procedure) {
    return pc::currentMachine().bios().codeAddress(procedure);
}

FarPtr dosGetVector(uint8_t vector) {
    return serviced().bios().vector(vector);
}

void dosSetVector(uint8_t vector, FarPtr handler) {
    serviced().bios().setVector(vector, handler);
}

// ---- Text files -----------------------------------------------------------------------

namespace {

constexpr uint8_t ctrlZ = 0x1A;

// The next byte of the text, or -1 at its end.
int peekText(pc::Machine& m, TextFile& file) {
    // The end is remembered: once it is seen, the file is not read again, even if bytes follow a
    // Ctrl-Z.
    if (file.atEnd) {
        return -1;
    }
    if (file.bufferPosition == file.bufferLength) {
        uint16_t got = 0;
        if (m.files().read(file.handle, file.buffer, sizeof file.buffer, got) != 0) {
            runtimeError(errorDiskRead);
        }
        file.bufferPosition = 0;
        file.bufferLength = got;
        if (got == 0) {
            file.atEnd = true;
            return -1;
        }
    }
    // The position is not advanced here; the caller does that when it takes the byte, so peeking
    // twice gives the same one.
    const uint8_t c = file.buffer[file.bufferPosition];
    if (c == ctrlZ) {
        file.atEnd = true;
        return -1;
    }
    return c;
}

void checkOpen(const TextFile& file) {
    if (file.handle < 0) {
        runtimeError(errorFileNotOpen);
    }
}

}  // namespace

uint16_t openTextForReading(TextFile& file, std::string_view path) {
    pc::Machine& m = serviced();
    // Resets everything before the open, so no buffered bytes, end mark or line feed note from an
    // earlier file survive, even when the open fails.
    file = TextFile{};
    int16_t handle = -1;
    const uint16_t result = m.files().open(path, FileMode::readOnly, handle);
    if (result == 0) {
        file.handle = handle;
        file.path = ShortString(path);
    }
    return result;
}

// Reads up to a CR or the end of the text and leaves the line end out. "AB", CR, LF, "C" gives
// "AB", then "C". An empty result can be an empty line or the end, so callers tell them apart with
// textAtEnd beforehand.
ShortString readLine(TextFile& file) {
    pc::Machine& m = serviced();
    checkOpen(file);
    ShortString line;
    for (int c = peekText(m, file); c >= 0 && c != '\r'; c = peekText(m, file)) {
        if (c == '\n' && !file.bareLineFeedNoted) {
            file.bareLineFeedNoted = true;
            m.addHostNote(std::string(file.path.view()) +
                          " has lines that end in LF alone; DOS text files end their lines "
                          "with CR LF, so it reads as one long line (unix2dos converts it)");
        }
        // Characters beyond the capacity are dropped but still consumed, so the next call starts
        // at the next line, not in the middle of this one.
        if (line.size() < ShortString::capacity) {
            const char ch = static_cast<char>(c);
            line.append(std::string_view(&ch, 1));
        }
        ++file.bufferPosition;
    }
    if (peekText(m, file) == '\r') {
        ++file.bufferPosition;
        // A CR alone ends the line too. The peek refills the buffer if the CR was its last byte,
        // so a pair split across two reads is still taken whole.
        if (peekText(m, file) == '\n') {
            ++file.bufferPosition;
        }
    }
    return line;
}

bool textAtEnd(TextFile& file) {
    pc::Machine& m = serviced();
    checkOpen(file);
    return peekText(m, file) < 0;
}

void closeText(TextFile& file) {
    pc::Machine& m = serviced();
    if (m.files().close(file.handle) != 0) {
        runtimeError(errorFileNotOpen);
    }
    // Marks the file closed, so that checkOpen stops a later readLine or textAtEnd.
    file.handle = -1;
}

// ---- Byte files -----------------------------------------------------------------------

uint16_t openByteFile(ByteFile& file, std::string_view path, FileMode mode) {
    pc::Machine& m = serviced();
    int16_t handle = -1;
    const uint16_t result = m.files().open(path, mode, handle);
    file.handle = result == 0 ? handle : int16_t{-1};
    return result;
}

void seekByteFile(ByteFile& file, uint64_t position) {
    if (serviced().files().seek(file.handle, position) != 0) {
        runtimeError(errorFileNotOpen);
    }
}

// A failed read ends in a runtime error, but a short one does not: the caller must look at the
// count returned. tryReadBytes hands back the error code instead.
uint16_t readBytes(ByteFile& file, uint8_t* destination, uint16_t count) {
    uint16_t got = 0;
    if (serviced().files().read(file.handle, destination, count, got) != 0) {
        runtimeError(errorDiskRead);
    }
    return got;
}

uint16_t tryReadBytes(ByteFile& file, uint8_t* destination, uint16_t count, uint16_t& got) {
    got = 0;
    return serviced().files().read(file.handle, destination, count, got);
}

uint64_t byteFileSize(ByteFile& file) {
    uint64_t size = 0;
    if (serviced().files().size(file.handle, size) != 0) {
        runtimeError(errorFileNotOpen);
    }
    return size;
}

bool byteFileAtEnd(ByteFile& file) {
    pc::Machine& m = serviced();
    uint64_t position = 0;
    uint64_t size = 0;
    if (m.files().position(file.handle, position) != 0 || m.files().size(file.handle, size) != 0) {
        runtimeError(errorFileNotOpen);
    }
    // A position beyond the size counts as the end too.
    return position >= size;
}

void closeByteFile(ByteFile& file) {
    if (serviced().files().close(file.handle) != 0) {
        runtimeError(errorFileNotOpen);
    }
    file.handle = -1;
}

// ---- Console --------------------------------------------------------------------------

void consoleClear() {
    serviced().textScreen().clear();
}

void consoleWrite(std::string_view text) {
    serviced().consoleWrite(text);
}

void consoleWriteLine(std::string_view text) {
    pc::Machine& m = serviced();
    m.consoleWrite(text);
    m.consoleWrite("\n");
}

ShortString consoleReadLine(LineKind kind) {
    pc::Machine& m = serviced();
    // The scope must outlast the read, so that the scheduler knows the kind of line for as long as
    // the program waits for it.
    const pc::Scheduler::LineReadScope reading(m.scheduler(), static_cast<pc::LineKind>(kind));
    return ShortString(m.consoleReadLine());
}

bool consoleKeyPressed() {
    return pc::currentMachine().bios().crtKeyPressed();
}

char consoleReadKey() {
    return pc::currentMachine().bios().crtReadKey();
}

// ---- Moments --------------------------------------------------------------------------

void declareStateBytes(void* data, std::size_t bytes) {
    pc::currentMachine().moments().program().declare(data, bytes);
}

void keyframePoint() {
    pc::currentMachine().moments().atFrameLoopTop();
}

// ---- Program end ----------------------------------------------------------------------

void dosExit(uint8_t status) {
    pc::currentMachine().programEnd().terminate(status);
}

void runtimeError(uint16_t errorNumber, std::source_location where) {
    // The address is made from the source position, so an error raised at the same line reports
    // the same segment and offset each time.
    const FarPtr at = codeLocation(where);
    pc::currentMachine().programEnd().runtimeError(errorNumber, at.segment, at.offset);
}

// Registered with the current machine's program end, not in a list here, so call it while the
// machine it is meant for is current.
void addExitProcedure(void (*procedure)()) {
    pc::currentMachine().programEnd().addExitProcedure(procedure);
}

void setBreakHandler(void (*handler)()) {
    pc::currentMachine().programEnd().setBreakHandler(handler);
}

}  // namespace platform
