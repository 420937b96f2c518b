// DOS's files on host folders: drive letters map to folders, names match case-insensitively
// per path component, "\" separates, a path never climbs above its drive's root (nor leaves
// it through a host link) and an unmapped drive does not exist. Handles as DOS hands them
// out: from 5 up, 20 open at most. Positions and sizes are 64-bit: a host file may be larger than
// 4 GiB. A host file without write permission carries DOS's read-only attribute.
//
//   int 21h  3Dh  open, for reading, writing or both (an existing file only); errors 2 not
//                 found (also a path that climbs out or an unmapped drive), 4 too many
//                 open files, 5 access denied (read-only, or the host refuses)
//            3Fh  read; error 6 for a handle not open
//            42h  seek from the start (AL=0); the position and the size, for FilePos and
//                 Eof (the size as DOS keeps it with the open file); error 25 for a
//                 position the host cannot reach
//            3Eh  close; error 6 for a handle not open
//   The other int 21h functions the program calls live elsewhere: 25h/35h the vectors
//   (bios.h), 4Ch the program's end (program_end.h), and the console's line read
//   (line_input.h).
//
// Not emulated: writing (40h), creating, deleting and renaming files (3Ch, 41h, 56h),
// directories (39h-3Bh, 47h), searches (4Eh/4Fh), attributes (43h), dates (57h), file
// sharing and locks, FCBs, and the current drive and folder (every path is absolute).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/real_mode.h"
#include "platform/pc/state_bytes.h"

namespace pc {

// A file the program opened, or tried to: its DOS path as the program gave it, and the host
// file it named, or none where the path named none (a saved moment's digest of the files a
// run read is made from these).
struct OpenedFile {
    std::string dosPath;
    std::optional<std::filesystem::path> host;
};

class DosFiles {
  public:
    static constexpr int maxHandles = 20;

    ~DosFiles();
    void mapDrive(char letter, std::filesystem::path folder);
    std::optional<std::filesystem::path> driveFolder(char letter) const;
    // The host path of an existing file for a DOS path, or nothing.
    std::optional<std::filesystem::path> resolve(std::string_view dosPath) const;

    // Each gives 0 or a DOS error code.
    uint16_t open(std::string_view dosPath, FileMode mode, int16_t& handle);
    uint16_t read(int16_t handle, uint8_t* destination, uint16_t count, uint16_t& got);
    uint16_t seek(int16_t handle, uint64_t position);
    uint16_t position(int16_t handle, uint64_t& position);
    uint16_t size(int16_t handle, uint64_t& size);
    uint16_t close(int16_t handle);
    int openCount() const;

    // For tests: the next read of any file fails.
    void failNextRead() { failNextRead_ = true; }

    // Every DOS path opened or tried so far, once each, in the order first tried.
    const std::vector<OpenedFile>& opened() const { return opened_; }

    // The open files by handle (host file, mode, position, size) and what was opened; a
    // file put back is opened again where it is no longer open as it was.
    void saveState(StateWriter& out) const;
    void restoreState(StateReader& in);

  private:
    void noteOpened(std::string_view dosPath, const std::optional<std::filesystem::path>& host);

    std::array<std::optional<std::filesystem::path>, 26> drives_{};
    std::array<std::FILE*, maxHandles> files_{};
    // Taken at open, as DOS keeps it with the open file: nothing here writes, so the
    // end-of-file test needs no system call.
    std::array<uint64_t, maxHandles> sizes_{};
    // What each open handle has open, to open it again when a keyframe is put back.
    std::array<std::string, maxHandles> hostPaths_{};
    std::array<FileMode, maxHandles> modes_{};
    std::vector<OpenedFile> opened_;
    bool failNextRead_ = false;
};

}  // namespace pc
