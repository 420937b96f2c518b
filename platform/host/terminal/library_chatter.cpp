/*
 * Swaps file descriptor 2 for an unlinked scratch file, so that what a library writes there is
 * caught whether it goes through stdio or not, then puts the old descriptor back and splits the
 * text into lines.
 */
#include "platform/host/terminal/library_chatter.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace host {

LibraryChatter::LibraryChatter() {
    // Text still buffered belongs to the real stderr and must leave before the swap.
    std::fflush(stderr);
    std::error_code error;
    std::string name =
        (std::filesystem::temp_directory_path(error) / "taedquen-stderr-XXXXXX").string();
    // mkstemp replaces the X's in name itself, and the unlink below needs the resulting path.
    scratch_ = error ? -1 : ::mkstemp(name.data());
    if (scratch_ < 0) {
        return;
    }
    ::unlink(name.c_str());
    savedStderr_ = ::dup(STDERR_FILENO);
    if (savedStderr_ < 0 || ::dup2(scratch_, STDERR_FILENO) < 0) {
        if (savedStderr_ >= 0) {
            ::close(savedStderr_);
            savedStderr_ = -1;
        }
        ::close(scratch_);
        scratch_ = -1;
    }
}

LibraryChatter::~LibraryChatter() {
    release();
}

std::vector<std::string> LibraryChatter::release() {
    std::vector<std::string> lines;
    // scratch_ is -1 after a failed setup or an earlier release, so the destructor can follow
    // release() without closing anything twice.
    if (scratch_ < 0) {
        return lines;
    }
    std::fflush(stderr);
    ::dup2(savedStderr_, STDERR_FILENO);
    ::close(savedStderr_);
    savedStderr_ = -1;
    std::string text;
    char buffer[4096];
    ::lseek(scratch_, 0, SEEK_SET);
    // The rewind above is needed because stderr shared this file's offset, which the writes had
    // moved forward.
    for (ssize_t got = 0; (got = ::read(scratch_, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(scratch_);
    scratch_ = -1;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        std::string line =
            text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        from = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty()) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

void sayLibraryLines(const std::vector<std::string>& lines, const char* library) {
    for (const std::string& line : lines) {
        std::fprintf(stderr, "taedquen: %s: %s\n", library, line.c_str());
    }
}

}  // namespace host
