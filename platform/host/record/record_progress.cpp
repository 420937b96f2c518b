/*
 * Rewrites one progress line by starting each write with a carriage return, with update() limiting
 * how often and end() closing the line. A null out_ stands for "show nothing" throughout.
 */
#include "platform/host/record/record_progress.h"

#include <unistd.h>

#include <algorithm>

namespace host {

namespace {
constexpr auto writeInterval = std::chrono::milliseconds(250);
}  // namespace

RecordProgress RecordProgress::onTerminal(std::FILE* out, std::optional<When> end) {
    if (out == nullptr || ::isatty(::fileno(out)) == 0) {
        // The default object has no stream, which turns update() and end() into no-ops.
        return {};
    }
    return {out, end};
}

RecordProgress::RecordProgress(std::FILE* out, std::optional<When> end) : out_(out), end_(end) {}

void RecordProgress::update(pc::TimeNs recordedNs) {
    if (out_ == nullptr) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now < nextWrite_) {
        return;
    }
    // Counted from this write, so late calls are not made up for by a burst.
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
    // Makes a second end() or a late update() do nothing.
    out_ = nullptr;
}

void RecordProgress::write(pc::TimeNs recordedNs) {
    const double seconds = static_cast<double>(std::max<pc::TimeNs>(recordedNs, 0)) / 1e9;
    // Spaces at the end clear what a longer earlier line left.
    if (end_ && end_->kind == When::Kind::time) {
        const double total = static_cast<double>(end_->timeNs()) / 1e9;
        // Capped, so that recording past the end, say 10.4 s of 10.0 s, still shows 10.0 of 10.0.
        std::fprintf(out_, "\rtaedquen: recorded %.1f s of %.1f s   ", std::min(seconds, total),
                     total);
    } else if (end_) {
        const auto last = static_cast<unsigned long long>(end_->value);
        // No frame has been reported yet, so only the goal can be named.
        if (frame_ == 0) {
            std::fprintf(out_, "\rtaedquen: recorded %.1f s (the titles, then %llu frames)   ",
                         seconds, last);
        } else {
            std::fprintf(out_, "\rtaedquen: recorded %.1f s (frame %llu of %llu)   ", seconds,
                         std::min(static_cast<unsigned long long>(frame_), last), last);
        }
    } else {
        std::fprintf(out_, "\rtaedquen: recorded %.1f s   ", seconds);
    }
    std::fflush(out_);
}

}  // namespace host
