/*
 * Finds the next free numbered name in a folder by trying to create each in turn and keeps the
 * first it makes.
 */
#include "platform/host/numbered_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {

namespace {

constexpr int lastNumber = 9999;

std::filesystem::path numberedName(const std::filesystem::path& folder, int number,
                                   std::string_view extension) {
    char name[32];
    std::snprintf(name, sizeof name, "taedquen-%04d", number);
    return folder / (name + std::string(extension));
}

}  // namespace

std::filesystem::path claimNumberedFile(const std::filesystem::path& folder,
                                        std::string_view extension, int& next, std::string& error) {
    // With 0001 and 0002 taken and next at 1, this makes 0003 and leaves next at 4, so later calls
    // skip the names already tried.
    for (; next <= lastNumber; ++next) {
        const std::filesystem::path file = numberedName(folder, next, extension);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            // Another failure, such as a missing folder, would meet the next number too, so the
            // search ends.
            error = "cannot write " + file.string() + ": " + std::strerror(errno);
            return {};
        }
        ::close(fd);
        ++next;
        return file;
    }
    error =
        "no free name left: " + numberedName(folder, lastNumber, extension).string() + " exists";
    return {};
}

}  // namespace host
