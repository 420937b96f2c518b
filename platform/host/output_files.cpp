/*
 * Checks a run's output files ahead of time and opens them later. checkOutputs goes through names,
 * then whether an output is the same file as another output, standard output or an input, then
 * whether each can be written; the first trouble ends it with a message, and the files are left as
 * they were. openOutput judges the kind of file again, since it may have changed in between. Both
 * ask namesStandardOutput whether a path is really the process's own output stream.
 */
#include "platform/host/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

namespace host {

namespace {

// Device and inode together name a file whatever path leads to it, hard links included; an inode
// number alone can repeat on another file system.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// The file a path names, after following links; nothing when there is none yet.
std::optional<FileId> idOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileId{info.st_dev, info.st_ino};
}

// Where a path leads once the links of its existing part are followed.
std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code error;
    // weakly_canonical also takes a path whose last parts do not exist yet, as a new output's;
    // when it fails, the path is only tidied as text.
    auto result = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    return error ? path.lexically_normal() : result;
}

// The file standard output writes, when that is a plain file (not a terminal, a pipe or a
// device that takes any write).
std::optional<FileId> standardOutputFile() {
    struct stat info {};
    if (::fstat(STDOUT_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileId{info.st_dev, info.st_ino};
}

bool isDevice(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

bool endsIn(const std::string& name, std::string_view ending) {
    if (name.size() < ending.size()) {
        return false;
    }
    for (std::size_t i = 0; i < ending.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[name.size() - ending.size() + i]);
        // Only the name is lowered, so an ending has to be given in lower case: "SHOT.PNG" matches
        // ".png".
        if (std::tolower(c) != ending[i]) {
            return false;
        }
    }
    return true;
}

std::string named(const OutputFile& output) {
    return output.option + " " + output.file.string();
}

// Why a file of this kind is no output: it is none of the kinds that take a write at once.
const char* notAFile(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "it is a folder";
    }
    if (S_ISFIFO(mode)) {
        return "it is a pipe (FIFO), which would hold the run until something reads it";
    }
    if (S_ISSOCK(mode)) {
        return "it is a socket";
    }
    if (!S_ISREG(mode) && !S_ISCHR(mode)) {
        return "it is no file";
    }
    return nullptr;
}

// Why the output cannot be written where it is, or an empty string; touches nothing.
std::string checkWritable(const OutputFile& output) {
    const std::string cannot =
        output.option + ": cannot " + output.verb + " " + output.file.string() + ": ";
    if (namesStandardOutput(output.file)) {
        // On a closed descriptor fcntl gives -1, which masks to 3, neither O_WRONLY nor O_RDWR, so
        // it is refused as well.
        const int mode = ::fcntl(STDOUT_FILENO, F_GETFL) & O_ACCMODE;
        return mode == O_WRONLY || mode == O_RDWR
                   ? std::string()
                   : cannot + "standard output is not open for writing";
    }
    struct stat info {};
    if (::stat(output.file.c_str(), &info) == 0) {
        if (const char* why = notAFile(info.st_mode)) {
            return cannot + why;
        }
        if (::access(output.file.c_str(), W_OK) != 0) {
            return cannot + std::strerror(errno);
        }
        return {};
    }
    // Only ENOENT can mean a new file; a folder on the way that may not be searched, for one, is
    // reported as it is.
    if (errno != ENOENT) {
        return cannot + std::strerror(errno);
    }
    // A new file: its folder must be there and take it.
    std::filesystem::path folder = output.file.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    struct stat folderInfo {};
    if (::stat(folder.c_str(), &folderInfo) != 0) {
        return cannot + std::strerror(errno);
    }
    if (!S_ISDIR(folderInfo.st_mode)) {
        return cannot + std::strerror(ENOTDIR);
    }
    // Making an entry in a folder takes both the write and the search permission.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return cannot + std::strerror(errno);
    }
    return {};
}

// An output with its path and identity looked up once. given points into the caller's list, which
// must outlive this.
struct Output {
    const OutputFile* given = nullptr;
    std::filesystem::path path;
    std::optional<FileId> id;
};

// The first input file of a drive that is one of the outputs (which exist).
std::string inputAmong(const MappedDrive& drive, const std::vector<Output>& outputs) {
    std::error_code error;
    // Subfolders that may not be read are passed over instead of ending the walk.
    auto walk = std::filesystem::recursive_directory_iterator(
        drive.folder, std::filesystem::directory_options::skip_permission_denied, error);
    for (auto end = std::filesystem::recursive_directory_iterator(); !error && walk != end;
         walk.increment(error)) {
        const std::optional<FileId> id = idOf(walk->path());
        if (!id || !walk->is_regular_file(error)) {
            continue;
        }
        for (const Output& output : outputs) {
            if (output.id == id) {
                // The message names the file as the program knows it: DATA/A.DAT under drive C's
                // folder becomes C:\DATA\A.DAT.
                std::string dosPath = walk->path().lexically_relative(drive.folder).string();
                for (char& c : dosPath) {
                    c = c == '/' ? '\\' : c;
                }
                return named(*output.given) + " is one of the program's input files (" +
                       std::string(1, drive.letter) + ":\\" + dosPath + ")";
            }
        }
    }
    return {};
}

}  // namespace

std::string checkOutputs(const std::vector<OutputFile>& outputs,
                         const std::vector<MappedDrive>& drives,
                         const std::vector<InputFile>& inputs) {
    for (const OutputFile& output : outputs) {
        if (output.ending != nullptr && !endsIn(output.file.filename().string(), output.ending) &&
            !namesStandardOutput(output.file) && !isDevice(output.file)) {
            std::string format = output.ending + 1;
            for (char& c : format) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            return named(output) + ": the file is written in the " + format +
                   " format, so its name must end in " + output.ending;
        }
    }
    std::vector<Output> resolvedOutputs;
    for (const OutputFile& output : outputs) {
        const auto path = resolved(output.file);
        resolvedOutputs.push_back({&output, path, idOf(path)});
    }
    for (std::size_t i = 0; i < resolvedOutputs.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            const Output& a = resolvedOutputs[j];
            const Output& b = resolvedOutputs[i];
            // The paths catch two new files of one name, which have no identity yet; the
            // identities catch hard links. Two empty identities compare equal, so a.id must be
            // tested or any two new files would clash.
            if (a.path == b.path || (a.id && a.id == b.id)) {
                return named(*a.given) + " and " + named(*b.given) + " are the same file";
            }
        }
    }
    // The demo's text goes to standard output unless an output names it.
    if (const auto text = standardOutputFile()) {
        for (const Output& output : resolvedOutputs) {
            // Opened by its own name, the file would be emptied and written from its start while
            // the text goes to it through another descriptor. An output that names standard output
            // shares that stream's position and passes.
            if (output.id == text && !namesStandardOutput(output.given->file)) {
                return named(*output.given) +
                       " is the file standard output goes to, where the demo's text is "
                       "written: name /dev/stdout instead to give standard output to it alone";
            }
        }
    }
    for (const Output& output : resolvedOutputs) {
        for (const InputFile& input : inputs) {
            const auto inputPath = resolved(input.file);
            const auto inputId = idOf(inputPath);
            if (output.path == inputPath || (output.id && output.id == inputId)) {
                return named(*output.given) + " is " + input.what;
            }
        }
    }
    // With no output there yet, the list stays empty and the drives need no walk.
    std::vector<Output> existing;
    for (const Output& output : resolvedOutputs) {
        if (output.id) {
            existing.push_back(output);
        }
    }
    // New files are nobody's input.
    for (const MappedDrive& drive : existing.empty() ? std::vector<MappedDrive>{} : drives) {
        if (std::string why = inputAmong(drive, existing); !why.empty()) {
            return why;
        }
    }
    for (const OutputFile& output : outputs) {
        if (std::string why = checkWritable(output); !why.empty()) {
            return why;
        }
    }
    return {};
}

bool namesStandardOutput(const std::filesystem::path& file) {
    const std::string self = "/proc/" + std::to_string(::getpid()) + "/fd/1";
    std::filesystem::path at = file;
    // Link by link, as far as a link could lead to standard output's own names.
    for (int hop = 0; hop < 16; ++hop) {
        std::error_code error;
        const std::filesystem::path whole = std::filesystem::absolute(at, error).lexically_normal();
        if (error) {
            return false;
        }
        const std::string text = whole.string();
        // The names are compared before the link is read: /dev/stdout is itself a link, and
        // following it would end at a terminal or plain file that no longer tells it is standard
        // output.
        if (text == "/dev/stdout" || text == "/dev/fd/1" || text == "/proc/self/fd/1" ||
            text == "/proc/thread-self/fd/1" || text == self) {
            // A closed descriptor 1 has the name but no stream behind it; F_GETFD then gives -1.
            return ::fcntl(STDOUT_FILENO, F_GETFD) != -1;
        }
        const std::filesystem::path target = std::filesystem::read_symlink(whole, error);
        if (error) {
            return false;
        }
        // A relative target counts from the link's folder: /tmp/a leading to b means /tmp/b.
        at = target.is_absolute() ? target : whole.parent_path() / target;
    }
    return false;
}

std::FILE* openOutput(const std::filesystem::path& file, const char* verb, std::string& whyNot) {
    const std::string cannot = std::string("cannot ") + verb + " " + file.string() + ": ";
    if (namesStandardOutput(file)) {
        // Where the shell put it, from where it stands (a file opened to append goes on).
        const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        // The stream owns a duplicate, so closing it leaves descriptor 1 open. fdopen's "wb" does
        // not truncate, unlike fopen's.
        std::FILE* stream = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (stream == nullptr) {
            whyNot = cannot + std::strerror(errno);
            if (fd >= 0) {
                ::close(fd);
            }
        }
        return stream;
    }
    // Without waiting: an open of a pipe for writing would wait for a reader.
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        // ENXIO is what a pipe without a reader gives to a non-blocking open for writing.
        whyNot = cannot + (errno == ENXIO ? notAFile(S_IFIFO) : std::strerror(errno));
        return nullptr;
    }
    struct stat info {};
    // The open descriptor is asked, not the path, so the answer is about the file that will be
    // written. The open left out O_TRUNC, so nothing is emptied until its kind is known.
    const char* why = ::fstat(fd, &info) != 0 ? "it cannot be looked at" : notAFile(info.st_mode);
    if (why == nullptr && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) {
        why = std::strerror(errno);
    }
    if (why != nullptr) {
        ::close(fd);
        whyNot = cannot + why;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr) {
        // The reason is taken before close, which may change errno.
        whyNot = cannot + std::strerror(errno);
        ::close(fd);
    }
    return stream;
}

}  // namespace host
