/*
 * Throttles and formats the status line: update() returns early until the interval has passed,
 * while end() writes regardless, closes the line and drops the stream. A null out_ turns
 * everything off, whether from default construction, a stream that is no terminal, or an earlier
 * end().
 */
#include "platform/host/record/record_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace host {

namespace {
constexpr auto writeInterval = std::chrono::milliseconds(250);
}  // namespace

RecordProgress RecordProgress::onTerminal(std::FILE* out, std::optional<When> end) {
    if (out == nullptr || ::isatty(::fileno(out)) == 0) {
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
    // Counted from this write, so a late update is not followed by a burst catching up.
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
    // Recorder::stop() can call end() again after finish() has; the null stream keeps that from
    // printing a second line.
    out_ = nullptr;
}

void RecordProgress::write(pc::TimeNs recordedNs) {
    const double seconds = static_cast<double>(std::max<pc::TimeNs>(recordedNs, 0)) / 1e9;
    char line[160];
    if (end_ && end_->kind == When::Kind::time) {
        const double total = static_cast<double>(end_->timeNs()) / 1e9;
        // Recording may run past the end: 10.4 s with an end at 10 s shows 10.0 of 10.0.
        std::snprintf(line, sizeof line, "taedquen: recorded %.1f s of %.1f s",
                      std::min(seconds, total), total);
    } else if (end_) {
        const auto last = static_cast<unsigned long long>(end_->value);
        // Zero until frameShown() is first called.
        if (frame_ == 0) {
            std::snprintf(line, sizeof line,
                          "taedquen: recorded %.1f s (the titles, then %llu frames)", seconds,
                          last);
        } else {
            std::snprintf(line, sizeof line, "taedquen: recorded %.1f s (frame %llu of %llu)",
                          seconds, std::min(static_cast<unsigned long long>(frame_), last), last);
        }
    } else {
        std::snprintf(line, sizeof line, "taedquen: recorded %.1f s", seconds);
    }
    // Blanks over what a longer line before it left.
    const std::size_t length = std::strlen(line);
    // Going from "the titles, then 500 frames" to "frame 1 of 500" pads 13 blanks; the comparison
    // keeps the unsigned difference from wrapping.
    std::fprintf(out_, "\r%s%*s", line,
                 static_cast<int>(shownLength_ > length ? shownLength_ - length : 0), "");
    shownLength_ = length;
    std::fflush(out_);
}

}  // namespace host
