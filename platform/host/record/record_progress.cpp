#include "platform/host/record/record_progress.h"

#include <unistd.h>

#include <algorithm>

namespace host {

namespace {
constexpr auto writeInterval = std::chrono::milliseconds(250);
}  // namespace

RecordProgress RecordProgress::onTerminal(std::FILE* out, std::optional<pc::TimeNs> totalNs) {
    if (out == nullptr || ::isatty(::fileno(out)) == 0) {
        return {};
    }
    return {out, totalNs};
}

RecordProgress::RecordProgress(std::FILE* out, std::optional<pc::TimeNs> totalNs)
    : out_(out), totalNs_(totalNs) {}

void RecordProgress::update(pc::TimeNs recordedNs) {
    if (out_ == nullptr) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now < nextWrite_) {
        return;
    }
    nextWrite_ = now + writeInterval;
    write(recordedNs);
}

void RecordProgress::end(pc::TimeNs recordedNs) {
    if (out_ == nullptr) {
        return;
    }
    write(recordedNs);
    std::fputc('\n', out_);
    std::fflush(out_);
    out_ = nullptr;
}

void RecordProgress::write(pc::TimeNs recordedNs) {
    const double seconds = static_cast<double>(std::max<pc::TimeNs>(recordedNs, 0)) / 1e9;
    // Spaces at the end clear what a longer earlier line left.
    if (totalNs_) {
        const double total = static_cast<double>(*totalNs_) / 1e9;
        std::fprintf(out_, "\rtaedquen: recorded %.1f s of %.1f s   ", std::min(seconds, total),
                     total);
    } else {
        std::fprintf(out_, "\rtaedquen: recorded %.1f s   ", seconds);
    }
    std::fflush(out_);
}

}  // namespace host
