#include "platform/host/terminal/text_out.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {

namespace {

std::FILE* textStream = nullptr;  // stdout until an output takes it
bool failed = false;

}  // namespace

void sendTextToStderr() {
    textStream = stderr;
}

void writeText(std::string_view text) {
    std::FILE* out = textStream != nullptr ? textStream : stdout;
    errno = 0;
    // An empty view may have no data pointer, which fwrite must not get.
    const bool written =
        (text.empty() || std::fwrite(text.data(), 1, text.size(), out) == text.size()) &&
        std::fflush(out) == 0;
    if (written || failed) {
        return;
    }
    const int error = errno != 0 ? errno : EIO;
    std::clearerr(out);
    if (error == EPIPE) {
        return;
    }
    failed = true;
    std::fprintf(stderr, "taedquen: %s: cannot write the demo's text: %s\n",
                 out == stdout ? "stdout" : "stderr", std::strerror(error));
}

bool textWriteFailed() {
    return failed;
}

}  // namespace host
