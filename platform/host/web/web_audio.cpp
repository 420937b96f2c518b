#include "platform/host/web/web_audio.h"

#include <utility>

#include "platform/host/web/page_script.h"

namespace host {

namespace {

// Batches of at least this much of the machine's time, few messages for the graph's thread,
// sent when the machine wakes anyway (for its frames)...
constexpr pc::TimeNs batchNs = 25 * pc::nsPerMs;
// ...and woken for when nothing else has woken it for this long: well within the graph's
// prebuffer.
constexpr pc::TimeNs latestBatchNs = 50 * pc::nsPerMs;

}  // namespace

WebAudio::WebAudio(pc::SoundOutput& output, std::function<uint64_t()> browserTurns)
    : output_(output), browserTurns_(std::move(browserTurns)) {
    output_.addListener(this);
}

WebAudio::~WebAudio() {
    output_.removeListener(this);
}

void WebAudio::samples(std::span<const uint8_t> data, pc::TimeNs periodNs) {
    if (muted_) {
        return;
    }
    if (periodNs != periodNs_) {
        send();
        periodNs_ = periodNs;
    }
    pending_.insert(pending_.end(), data.begin(), data.end());
}

void WebAudio::send() {
    if (!pending_.empty() && periodNs_ > 0) {
        script::audioSamples(pending_,
                             static_cast<double>(pc::nsPerSecond) / static_cast<double>(periodNs_));
        pending_.clear();
    }
}

void WebAudio::service(pc::Machine& machine) {
    // A batch by the machine's time, and at most one in each of the browser's turns: a
    // machine faster than real time (no speed limit) sends what a turn made at once.
    const pc::TimeNs now = machine.now();
    const uint64_t turn = browserTurns_();
    if (now - lastSendNs_ < batchNs || turn == sentInTurn_) {
        return;
    }
    lastSendNs_ = now;
    sentInTurn_ = turn;
    send();
    const int active = !muted_ && output_.active(now) ? 1 : 0;
    if (active != active_) {
        script::audioActive(active != 0);
        active_ = active;
    }
    stats_.gaps += static_cast<uint64_t>(script::audioTakeGaps());
}

pc::TimeNs WebAudio::nextEventTime(const pc::Machine& machine) const {
    // While the card plays, its batches go out in time, however long the machine would
    // sleep otherwise.
    if (muted_ || !output_.active(machine.now())) {
        return pc::never;
    }
    return lastSendNs_ + latestBatchNs;
}

void WebAudio::runChanged(pc::Machine& machine) {
    const bool muted = machine.runMode() != pc::RunMode::normal;
    if (muted == muted_) {
        return;
    }
    muted_ = muted;
    if (muted) {
        // What the graph holds belongs to another time: the sound goes on from the
        // machine's time when the run does.
        pending_.clear();
        script::audioDrop();
        script::audioActive(false);
        active_ = 0;
    }
}

}  // namespace host
