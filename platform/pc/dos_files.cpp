/*
 * Serves DOS file calls from host files opened through C streams. A path is first resolved to a
 * real file inside its drive's folder, then opened into the lowest free slot of a fixed table, and
 * later calls find that slot from the handle. Parallel arrays keep each slot's size, host path and
 * mode, which answer size queries and let a saved state open the files again. Tried paths are also
 * recorded, whether or not they led to a file. Drives must be mapped before a path on them can
 * resolve.
 */
#include "platform/pc/dos_files.h"

#include <sys/types.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <system_error>
#include <vector>

namespace pc {

namespace {

// DOS hands out handles from 5 on: 0..4 are the standard devices.
constexpr int16_t firstHandle = 5;

std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char above 7Fh can be.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return result;
}

// Whether path lies inside folder; both canonical.
bool inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    // Compares whole path components, not characters, so /a/games is not inside /a/game. A path
    // equal to the folder counts as inside.
    const auto [folderEnd, pathAt] =
        std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return folderEnd == folder.end();
}

}  // namespace

DosFiles::~DosFiles() {
    for (std::FILE*& f : files_) {
        if (f != nullptr) {
            std::fclose(f);
            f = nullptr;
        }
    }
}

void DosFiles::mapDrive(char letter, std::filesystem::path folder) {
    // Either case works: c and C both give index 2. A character that is not a letter falls outside
    // 0..25 and is ignored.
    const int index = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    if (index >= 0 && index < 26) {
        drives_[static_cast<std::size_t>(index)] = std::move(folder);
    }
}

std::optional<std::filesystem::path> DosFiles::driveFolder(char letter) const {
    const int index = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    if (index < 0 || index >= 26) {
        return std::nullopt;
    }
    return drives_[static_cast<std::size_t>(index)];
}

// Works in three stages: split the path into clean components, walk them down the host folder
// matching case, then check where the result really lies. A path without a drive letter is taken
// from the root of C, with or without a leading separator.
std::optional<std::filesystem::path> DosFiles::resolve(std::string_view dosPath) const {
    char drive = 'C';  // the current drive; its current folder is the root
    if (dosPath.size() >= 2 && dosPath[1] == ':') {
        drive = dosPath[0];
        dosPath.remove_prefix(2);
    }
    auto folder = driveFolder(drive);
    if (!folder) {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The loop also runs with start at the very end, where the part is empty and skipped; start
    // then passes the size and ends it. For C:\DATA\..\A.TXT the parts become DATA, then nothing,
    // then A.TXT.
    while (start <= dosPath.size()) {
        std::size_t end = dosPath.find_first_of("\\/", start);
        if (end == std::string_view::npos) {
            end = dosPath.size();
        }
        const std::string_view part = dosPath.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) {
                return std::nullopt;  // never above the drive's root
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            // The host takes names as C strings and would cut this one at the NUL, opening a
            // different file from the one named.
            if (part.find('\0') != std::string_view::npos) {
                return std::nullopt;
            }
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    // The drive's root alone names no file.
    if (parts.empty()) {
        return std::nullopt;
    }
    std::filesystem::path host = *folder;
    std::error_code error;
    for (const std::string& part : parts) {
        // The exact spelling is tried first: it saves a directory scan and decides between host
        // names that differ only in case. Without an exact match the first entry the scan meets
        // wins, in whatever order the host lists them.
        std::filesystem::path exact = host / part;
        if (std::filesystem::exists(exact, error)) {
            host = std::move(exact);
            continue;
        }
        const std::string wanted = upper(part);
        bool found = false;
        // When host is not a folder or cannot be read, the error overload gives an empty range, so
        // the component counts as not found.
        for (const auto& entry : std::filesystem::directory_iterator(host, error)) {
            if (upper(entry.path().filename().string()) == wanted) {
                host = entry.path();
                found = true;
                break;
            }
        }
        if (!found) {
            return std::nullopt;
        }
    }
    if (!std::filesystem::is_regular_file(host, error)) {
        return std::nullopt;
    }
    // A link inside the drive may point anywhere: what it lands on must still be inside
    // the drive's folder (itself possibly reached through links).
    const auto landed = std::filesystem::canonical(host, error);
    if (error) {
        return std::nullopt;
    }
    // The root is made canonical too, since comparing a resolved path with an unresolved one would
    // fail for a drive folder reached through a link.
    const auto root = std::filesystem::canonical(*folder, error);
    if (error || !inside(landed, root)) {
        return std::nullopt;
    }
    return landed;
}

void DosFiles::noteOpened(std::string_view dosPath,
                          const std::optional<std::filesystem::path>& host) {
    // Both the DOS path and the host file must match, so a path that named nothing at first and a
    // file later has two entries. The DOS path is compared exactly as given, case included.
    const bool known = std::any_of(opened_.begin(), opened_.end(), [&](const OpenedFile& f) {
        return f.dosPath == dosPath && f.host == host;
    });
    if (!known) {
        opened_.push_back({std::string(dosPath), host});
    }
}

uint16_t DosFiles::open(std::string_view dosPath, FileMode mode, int16_t& handle) {
    // Set before anything can fail, so the caller has -1 after each error.
    handle = -1;
    const auto host = resolve(dosPath);
    // Noted before the checks, so failed tries are recorded as well.
    noteOpened(dosPath, host);
    if (!host) {
        return errorFileNotFound;
    }
    const auto slot = std::find(files_.begin(), files_.end(), nullptr);
    if (slot == files_.end()) {
        return 4;  // too many open files
    }
    // A file without write permission carries DOS's read-only attribute: it opens only for
    // reading, whoever runs the machine.
    std::error_code error;
    // If the status cannot be read, the permissions come back as unknown, which has the write bit
    // set; fopen then decides.
    const auto permissions = std::filesystem::status(*host, error).permissions();
    const bool readOnlyAttribute =
        (permissions & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
    if (mode != FileMode::readOnly && readOnlyAttribute) {
        return errorAccessDenied;
    }
    // The r+b mode opens an existing file for update without creating or truncating it.
    std::FILE* file = std::fopen(host->c_str(), mode == FileMode::readOnly ? "rb" : "r+b");
    if (file == nullptr) {
        return errorAccessDenied;
    }
    // Measured once, before anything is buffered, so the seeks cost no reading.
    const bool measured = fseeko(file, 0, SEEK_END) == 0;
    const off_t sizeBytes = measured ? ftello(file) : -1;
    if (sizeBytes < 0 || fseeko(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return errorAccessDenied;
    }
    *slot = file;
    // The slot is filled only after the last check, so a failed open leaves it free. Slot 0
    // becomes handle 5 and slot 19 handle 24; a closed handle's number is given out again.
    const auto index = static_cast<std::size_t>(slot - files_.begin());
    sizes_[index] = static_cast<uint64_t>(sizeBytes);
    hostPaths_[index] = host->string();
    modes_[index] = mode;
    handle = static_cast<int16_t>(firstHandle + (slot - files_.begin()));
    return 0;
}

namespace {
// Gives null both for a handle out of range and for one whose slot is closed, so callers need a
// single test.
std::FILE* fileOf(const std::array<std::FILE*, DosFiles::maxHandles>& files, int16_t handle) {
    const int index = handle - firstHandle;
    if (index < 0 || index >= DosFiles::maxHandles) {
        return nullptr;
    }
    return files[static_cast<std::size_t>(index)];
}
}  // namespace

uint16_t DosFiles::read(int16_t handle, uint8_t* destination, uint16_t count, uint16_t& got) {
    got = 0;
    std::FILE* file = fileOf(files_, handle);
    if (file == nullptr) {
        return errorInvalidHandle;
    }
    // The flag is used up by one read. It is tested after the handle, so a read on a bad handle
    // leaves it set.
    if (failNextRead_) {
        failNextRead_ = false;
        return errorDiskRead;
    }
    // A short read at the end of the file is a success: with 10 bytes left and a count of 512, got
    // is 10, and the next read gives 0 with no error.
    got = static_cast<uint16_t>(std::fread(destination, 1, count, file));
    return std::ferror(file) ? errorDiskRead : 0;
}

uint16_t DosFiles::seek(int16_t handle, uint64_t position) {
    std::FILE* file = fileOf(files_, handle);
    if (file == nullptr) {
        return errorInvalidHandle;
    }
    // Checked before the cast, since a larger value would not fit off_t and could turn negative. A
    // position past the end of the file is not refused here.
    if (position > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
        return 25;  // seek error
    }
    return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0 ? 0 : 25;
}

uint16_t DosFiles::position(int16_t handle, uint64_t& position) {
    std::FILE* file = fileOf(files_, handle);
    if (file == nullptr) {
        return errorInvalidHandle;
    }
    const off_t here = ftello(file);
    if (here < 0) {
        return 25;
    }
    position = static_cast<uint64_t>(here);
    return 0;
}

uint16_t DosFiles::size(int16_t handle, uint64_t& size) {
    std::FILE* file = fileOf(files_, handle);
    if (file == nullptr) {
        return errorInvalidHandle;
    }
    // The handle is known to be in range here, because fileOf returned a file for it.
    size = sizes_[static_cast<std::size_t>(handle - firstHandle)];
    return 0;
}

uint16_t DosFiles::close(int16_t handle) {
    const int index = handle - firstHandle;
    if (index < 0 || index >= maxHandles || files_[static_cast<std::size_t>(index)] == nullptr) {
        return errorInvalidHandle;
    }
    std::fclose(files_[static_cast<std::size_t>(index)]);
    // Clearing the pointer is what frees the slot. Its size, path and mode stay behind until the
    // next open overwrites them.
    files_[static_cast<std::size_t>(index)] = nullptr;
    return 0;
}

void DosFiles::saveState(StateWriter& out) const {
    for (std::size_t i = 0; i < files_.size(); ++i) {
        const off_t position = files_[i] != nullptr ? ftello(files_[i]) : -1;
        // A closed slot is written as -1 alone; restoreState relies on that to know that no path,
        // mode and size follow.
        out.put(static_cast<int64_t>(position));
        if (files_[i] != nullptr) {
            out.putString(hostPaths_[i]);
            out.put(modes_[i]);
            out.put(sizes_[i]);
        }
    }
    out.put(static_cast<uint64_t>(opened_.size()));
    for (const OpenedFile& file : opened_) {
        out.putString(file.dosPath);
        // The flag tells whether a host file was found; the string is written in either case, so
        // each entry has the same three fields.
        out.put(file.host.has_value());
        out.putString(file.host ? file.host->string() : std::string());
    }
    out.put(failNextRead_);
}

// Must read exactly what saveState wrote, in the same order. The drive mappings are not part of
// the state, and files are reopened by their saved host paths without resolving them again.
void DosFiles::restoreState(StateReader& in) {
    for (std::size_t i = 0; i < files_.size(); ++i) {
        const auto position = in.get<int64_t>();
        std::FILE*& file = files_[i];
        if (position < 0) {
            if (file != nullptr) {
                std::fclose(file);
                file = nullptr;
            }
            continue;
        }
        std::string path;
        in.getString(path);
        const auto mode = in.get<FileMode>();
        in.get(sizes_[i]);
        // A stream that already has the same file in the same mode is kept and only moved to the
        // saved position, which spares a reopen.
        if (file != nullptr && (path != hostPaths_[i] || mode != modes_[i])) {
            std::fclose(file);
            file = nullptr;
        }
        if (file == nullptr) {
            // Nothing here writes a file: it is as it was when the keyframe was taken.
            file = std::fopen(path.c_str(), mode == FileMode::readOnly ? "rb" : "r+b");
        }
        hostPaths_[i] = std::move(path);
        modes_[i] = mode;
        // Sets the position for kept and reopened streams alike. A file that cannot be opened or
        // positioned leaves its slot closed, so the program's next call on that handle gets
        // errorInvalidHandle.
        if (file != nullptr && fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0) {
            std::fclose(file);
            file = nullptr;
        }
    }
    // Resizing drops entries noted after the saved moment; those that remain are overwritten in
    // place.
    opened_.resize(static_cast<std::size_t>(in.get<uint64_t>()));
    for (OpenedFile& file : opened_) {
        in.getString(file.dosPath);
        const bool found = in.get<bool>();
        std::string host;
        in.getString(host);
        file.host = found ? std::optional<std::filesystem::path>(host) : std::nullopt;
    }
    in.get(failNextRead_);
}

int DosFiles::openCount() const {
    return static_cast<int>(
        std::count_if(files_.begin(), files_.end(), [](std::FILE* f) { return f != nullptr; }));
}

}  // namespace pc
