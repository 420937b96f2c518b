// The PC services the demo's own code calls: the map of everything it may use.
// Every call is a service point: the machine first brings its devices up to the current
// time and delivers pending interrupts (never inside a handler, never inside a file or
// heap operation), so music keeps streaming while the program works or waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string_view>
#include <type_traits>

#include "platform/number_conversion.h"
#include "platform/pc/real_mode.h"
#include "platform/short_string.h"

namespace platform {

// A real-mode address (segment:offset) and its physical address, segment * 16 + offset.
using pc::FarPtr;
using pc::physicalAddress;

// ---- Port byte I/O --------------------------------------------------------------------
uint8_t inPort(uint16_t port);
void outPort(uint16_t port, uint8_t value);

// ---- BIOS -----------------------------------------------------------------------------
// int 10h AH=00h: set the video mode; gives AH as the BIOS leaves it (0 on success).
uint8_t biosSetVideoMode(uint8_t mode);
// int 10h AH=0Fh: the current video mode.
uint8_t biosVideoMode();
// int 16h AH=01h: whether a key word waits in the buffer (it stays there).
bool biosKeyWaiting();
// int 16h AH=00h: takes the next key word (scan code high, character low), waiting for one.
uint16_t biosReadKey();
// int 15h AH=86h: waits intervalUs microseconds (CX:DX).
void biosWait(uint32_t intervalUs);

// ---- Memory ---------------------------------------------------------------------------
// GetMem / FreeMem on the heap of conventional memory. An exhausted heap is a runtime
// error. No block crosses a 64 KiB physical boundary, so any block can be a DMA buffer.
FarPtr heapAllocate(uint16_t lengthBytes);
void heapFree(FarPtr block, uint16_t lengthBytes);
// GetMem for a caller that handles a full heap itself (with a HeapError function that
// answers 1): false and no block, instead of the runtime error.
bool heapTryAllocate(uint16_t lengthBytes, FarPtr& block);
// The bytes of conventional memory at p (Mem[seg:ofs]).
uint8_t* memoryAt(FarPtr p);
// Move count bytes to video memory at A000:0000 (mode 13h's frame).
void copyToVideoMemory(const uint8_t* source, uint16_t count);
// The same move, for a caller that knows where source has changed since its last move: only
// in the runs changed (offsets from source). Video memory then holds what the whole move
// would leave: when the machine cannot vouch that it still holds the last move's bytes (no
// move from source yet, a mode set since), the whole is moved.
using pc::ByteRun;
void copyChangesToVideoMemory(const uint8_t* source, uint16_t count, const ByteRun* changed,
                              int changedCount);

// ---- The VGA's 640x480 16-colour mode (12h), which the graphics library draws in -------
// Its video memory as drawing through the four planes leaves it: one colour index 0..15
// per pixel, row by row. Taking it for drawing marks the picture changed; what is drawn
// shows from the next retrace on.
uint8_t* graphicsSurface();
// int 10h AX=1010h / 1015h: set / read one DAC register (6-bit components).
struct DacColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};
void biosSetDacRegister(uint8_t entry, DacColour colour);
DacColour biosReadDacRegister(uint8_t entry);

// ---- For the routines of a library (the graphics layer's) -----------------------------
// A service point and nothing else: the entry of a library routine that needs no other
// service (every call into the platform is one).
void servicePoint();
// The machine time that a routine's own work on the CPU takes (a library's drawing loop):
// the clock moves on by durationNs. No service point: the devices see the time pass at the
// next one, as they would after the routine.
void spendCpuTime(int64_t durationNs);
// Which machine the services go to: a number of its own for every machine built in the
// process. A library that keeps state between calls starts afresh on another machine (a
// test's next case), as a program loaded anew would.
uint64_t machineNumber();

// ---- Interrupt vectors (DOS int 21h 35h / 25h) ---------------------------------------
// An interrupt procedure: keeps all registers, ends with an interrupt return.
using pc::InterruptProcedure;
// The code address of an interrupt procedure, as the address operator gives it.
FarPtr codeAddress(InterruptProcedure procedure);
FarPtr dosGetVector(uint8_t vector);
void dosSetVector(uint8_t vector, FarPtr handler);

// ---- Files ----------------------------------------------------------------------------
// Paths are DOS paths on the machine's mapped drives ("C:\TaEdQuen\ship.asc").
// Opens report failure as an I/O result (0 = success, else a DOS error code); every
// other failed file operation is a runtime error, as with I/O checking on.

// A DOS text file read line by line: CR ends a line, an LF right after it belongs to it,
// Ctrl-Z or the physical end ends the file; a line keeps its first 255 characters.
// Reading past the end gives empty lines.
struct TextFile {
    int16_t handle = -1;
    uint8_t buffer[128] = {};
    uint16_t bufferLength = 0;
    uint16_t bufferPosition = 0;
    bool atEnd = false;
    // For the host's note on a file whose lines end in LF alone (read as one long line).
    ShortString path;
    bool bareLineFeedNoted = false;
};
uint16_t openTextForReading(TextFile& file, std::string_view path);
ShortString readLine(TextFile& file);
// Eof: nothing but the end (physical or Ctrl-Z) is left to read.
bool textAtEnd(TextFile& file);
void closeText(TextFile& file);

// A file of bytes (record size 1). Positions are 64-bit, so a file of any size the host
// holds is read to its end.
using pc::FileMode;  // readOnly, writeOnly, readWrite
struct ByteFile {
    int16_t handle = -1;
};
uint16_t openByteFile(ByteFile& file, std::string_view path, FileMode mode);
void seekByteFile(ByteFile& file, uint64_t position);
// BlockRead: reads up to count bytes into destination and gives the number read.
uint16_t readBytes(ByteFile& file, uint8_t* destination, uint16_t count);
// BlockRead with I/O checking off: puts the number of bytes read in got and gives 0 or the
// DOS error code, instead of a runtime error.
uint16_t tryReadBytes(ByteFile& file, uint8_t* destination, uint16_t count, uint16_t& got);
// FileSize: the file's length in bytes.
uint64_t byteFileSize(ByteFile& file);
bool byteFileAtEnd(ByteFile& file);
void closeByteFile(ByteFile& file);

// ---- Console (the text screen) --------------------------------------------------------
// The BIOS teletype on text mode's screen, mirrored to the terminal. A '\n' ends a line.
// Clearing fills the screen in the current attribute and puts the cursor top left.
void consoleClear();
void consoleWrite(std::string_view text);
void consoleWriteLine(std::string_view text = {});
// Reads one line typed at the keyboard (the BIOS buffer, into which the terminal's lines
// are typed too), echoed on the screen; at most 255 characters are kept. When nothing can
// type any more (the terminal's input ended, no window), the line ends there. kind says
// what the line answers, so that a frontend can tell the user what the program waits for.
enum class LineKind : uint8_t { text, yesNo, hold };
ShortString consoleReadLine(LineKind kind = LineKind::text);
// KeyPressed / ReadKey over the BIOS buffer: an extended key reads as character 0 and then
// its scan code.
bool consoleKeyPressed();
char consoleReadKey();

// ---- Moments: keyframes of the run (platform/pc/moments.h) ----------------------------
// A global of the program that it carries from frame to frame, declared as part of its
// state: plain data whose bytes are all of it, which the machine keeps in its keyframes and
// puts back. Once per global at the program's start (again is no second declaration); what
// is not declared must not change in the frame loop, or be computed afresh in each frame
// before it is read.
void declareStateBytes(void* data, std::size_t bytes);
template <typename T>
requires std::is_trivially_copyable_v<T>
void declareState(T& global) {
    declareStateBytes(&global, sizeof global);
}
// The top of the frame loop, where the program's flow is known: the machine may keep a
// keyframe of itself and the declared state here, and a seek back to a frame of the loop
// goes on from here. No service point: nothing of the machine moves.
void keyframePoint();

// ---- Program end ----------------------------------------------------------------------
// DOS int 21h 4Ch. Runs the exit procedures, then ends the program with status.
[[noreturn]] void dosExit(uint8_t status);
// The runtime error report: "Runtime error N at SSSS:OOOO." and exit status N.
[[noreturn]] void runtimeError(uint16_t errorNumber,
                               std::source_location where = std::source_location::current());
// Procedures run on every end of the program (also a runtime error), last added first.
void addExitProcedure(void (*procedure)());
// Called at a service point when the user asks the program to end (Ctrl+C, a closed
// window); it must not return. Without one the program ends with status 0.
void setBreakHandler(void (*handler)());

// Runtime error numbers of this platform.
using pc::errorAccessDenied;
using pc::errorDiskRead;
using pc::errorFileNotFound;
using pc::errorInvalidFileAccess;
using pc::errorInvalidHandle;
using pc::errorPathNotFound;
inline constexpr uint16_t errorFileNotOpen = 103;
inline constexpr uint16_t errorHeapOverflow = 203;
inline constexpr uint16_t errorInvalidPointer = 204;

}  // namespace platform
