// The terms of real-mode DOS code that the PC speaks in: far addresses, interrupt
// procedures, the modes a file opens in and the error codes its file services answer with.
// platform/services.h hands them on to the program under its own names.
#pragma once

#include <cstdint>

namespace pc {

// A real-mode address. physical = segment * 16 + offset.
struct FarPtr {
    uint16_t segment = 0;
    uint16_t offset = 0;
};
constexpr uint32_t physicalAddress(FarPtr p) {
    return (uint32_t{p.segment} << 4) + p.offset;
}

// Bytes offset .. offset + length - 1 of a block.
struct ByteRun {
    uint16_t offset = 0;
    uint16_t length = 0;
};

// An interrupt procedure: keeps all registers, ends with an interrupt return.
using InterruptProcedure = void (*)();

// How a file opens (DOS int 21h 3Dh, AL).
enum class FileMode : uint8_t { readOnly = 0, writeOnly = 1, readWrite = 2 };

// What the file services answer with: DOS's error codes, and the runtime's disk read error
// for a read that failed on the host.
inline constexpr uint16_t errorFileNotFound = 2;
inline constexpr uint16_t errorPathNotFound = 3;
inline constexpr uint16_t errorAccessDenied = 5;
inline constexpr uint16_t errorInvalidHandle = 6;
inline constexpr uint16_t errorInvalidFileAccess = 12;
inline constexpr uint16_t errorDiskRead = 100;

}  // namespace pc
