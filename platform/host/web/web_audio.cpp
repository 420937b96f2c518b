#include "platform/host/web/web_audio.h"

#include "platform/host/web/page_clock.h"
#include "platform/host/web/page_script.h"

namespace host {

namespace {

// Batches of a few milliseconds: small against the graph's prebuffer, few messages.
constexpr double sendIntervalMs = 8.0;
constexpr int servicesPerClockRead = 8;

}  // namespace

WebAudio::WebAudio(pc::SoundOutput& output) : output_(output) {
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
    lastSendMs_ = page_clock_ms();
}

void WebAudio::service(pc::Machine& machine) {
    // The host's clock only every few service points: reading it costs more than the rest.
    if (++servicesSinceClockRead_ < servicesPerClockRead) {
        return;
    }
    servicesSinceClockRead_ = 0;
    const double now = page_clock_ms();
    if (now - lastSendMs_ < sendIntervalMs) {
        return;
    }
    send();
    const int active = !muted_ && output_.active(machine.now()) ? 1 : 0;
    if (active != active_) {
        script::audioActive(active != 0);
        active_ = active;
    }
    stats_.gaps += static_cast<uint64_t>(script::audioTakeGaps());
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
