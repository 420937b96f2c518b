/*
 * Writes each requested screenshot as a PNG once its frame or machine time comes. Requests wait in
 * pending_; service looks at those due by time and frameCopied at those due by frame, and both do
 * nothing while waiting_ is set. begin ends that wait and sorts out the requests already due, and
 * atExit reports what is left.
 */
#include "platform/host/screenshots.h"

#include <algorithm>
#include <cstdio>

#include "platform/host/png_writer.h"

namespace host {

Screenshots::Screenshots(std::vector<ScreenshotRequest> requests) : pending_(std::move(requests)) {}

// The callers drop the request whatever comes of the write, so a failed one is reported once and
// not tried again.
void Screenshots::take(pc::Machine& machine, ScreenshotRequest& request) {
    const std::string error = writePng(request.file, machine.vga().displayedImage());
    if (!error.empty()) {
        std::fprintf(stderr, "taedquen: --screenshot: %s\n", error.c_str());
        failed_ = true;
    }
}

void Screenshots::begin(pc::Machine& machine) {
    waiting_ = false;
    std::erase_if(pending_, [&](ScreenshotRequest& r) {
        const bool frame = r.when.kind == When::Kind::frame;
        // Strictly later counts as past: with 120 frames copied, a request for frame 119 is
        // missed, while one for 120 is taken below.
        const bool past =
            frame ? machine.framesCopied() > r.when.value : machine.now() > r.when.timeNs();
        if (past) {
            missed_ = true;
            std::fprintf(stderr,
                         "taedquen: screenshot %s was due before the moment where the outputs "
                         "begin\n",
                         r.file.c_str());
            return true;
        }
        // The picture of frame N is the VGA's until the next frame's copy.
        if (frame && machine.framesCopied() == r.when.value) {
            take(machine, r);
            return true;
        }
        // A time request due exactly now stays pending; service takes it, as waiting_ is already
        // cleared.
        return false;
    });
}

void Screenshots::service(pc::Machine& machine) {
    if (waiting_) {
        return;
    }
    std::erase_if(pending_, [&](ScreenshotRequest& r) {
        if (r.when.kind == When::Kind::time && machine.now() >= r.when.timeNs()) {
            take(machine, r);
            return true;
        }
        return false;
    });
}

void Screenshots::frameCopied(pc::Machine& machine, uint64_t frame) {
    if (waiting_) {
        return;
    }
    std::erase_if(pending_, [&](ScreenshotRequest& r) {
        if (r.when.kind == When::Kind::frame && frame >= r.when.value) {
            take(machine, r);
            return true;
        }
        return false;
    });
}

pc::TimeNs Screenshots::nextEventTime(const pc::Machine&) const {
    pc::TimeNs next = pc::never;
    for (const ScreenshotRequest& r : pending_) {
        if (r.when.kind == When::Kind::time) {
            next = std::min(next, r.when.timeNs());
        }
    }
    return next;
}

void Screenshots::atExit(pc::Machine&, int) {
    // Clearing the list below makes pending() false, so missed_ has to keep the result.
    missed_ = missed_ || !pending_.empty();
    for (const ScreenshotRequest& r : pending_) {
        std::fprintf(stderr, "taedquen: the run ended before screenshot %s was due\n",
                     r.file.c_str());
    }
    pending_.clear();
}

}  // namespace host
