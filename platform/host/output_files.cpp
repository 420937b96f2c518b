#include "platform/host/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace host {

namespace {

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
    auto result = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    return error ? path.lexically_normal() : result;
}

std::string named(const OutputFile& output) {
    return output.option + " " + output.file.string();
}

struct Output {
    const OutputFile* given = nullptr;
    std::filesystem::path path;
    std::optional<FileId> id;
};

// The first input file of a drive that is one of the outputs (which exist).
std::string inputAmong(const MappedDrive& drive, const std::vector<Output>& outputs) {
    std::error_code error;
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

std::string checkOutputsApart(const std::vector<OutputFile>& outputs,
                              const std::vector<MappedDrive>& drives) {
    std::vector<Output> resolvedOutputs;
    for (const OutputFile& output : outputs) {
        const auto path = resolved(output.file);
        resolvedOutputs.push_back({&output, path, idOf(path)});
    }
    for (std::size_t i = 0; i < resolvedOutputs.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            const Output& a = resolvedOutputs[j];
            const Output& b = resolvedOutputs[i];
            if (a.path == b.path || (a.id && a.id == b.id)) {
                return named(*a.given) + " and " + named(*b.given) + " are the same file";
            }
        }
    }
    std::vector<Output> existing;
    for (const Output& output : resolvedOutputs) {
        if (output.id) {
            existing.push_back(output);
        }
    }
    if (existing.empty()) {
        return {};  // new files are nobody's input
    }
    for (const MappedDrive& drive : drives) {
        if (std::string why = inputAmong(drive, existing); !why.empty()) {
            return why;
        }
    }
    return {};
}

std::string checkWritable(const std::filesystem::path& file) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) {
        return "cannot write " + file.string() + ": it is a folder";
    }
    // A file made here is removed again; one that was there is opened without truncating.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const bool made = fd >= 0;
    if (!made && errno == EEXIST) {
        fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        return "cannot write " + file.string() + ": " + std::strerror(errno);
    }
    ::close(fd);
    if (made) {
        ::unlink(file.c_str());
    }
    return {};
}

}  // namespace host
