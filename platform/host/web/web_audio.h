// The card's sound through WebAudio: the timeline's 8-bit samples go to the page's audio
// graph at the card's own rate, in small batches; the graph resamples them to the
// device's rate, starts playing after a small prebuffer and counts the gaps where it ran
// dry while sound was still coming (deviceStats). Paused and in fast-forward it is silent:
// what the graph still holds is dropped, nothing is sent.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/host/audio/audio_device.h"
#include "platform/pc/machine.h"
#include "platform/pc/sound_output.h"

namespace host {

class WebAudio : public pc::SoundListener, public AudioDeviceFrontend {
  public:
    explicit WebAudio(pc::SoundOutput& output);
    ~WebAudio() override;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    void samples(std::span<const uint8_t> data, pc::TimeNs periodNs) override;
    // A pause is not sent: the graph's buffer runs out and plays silence by itself.
    void pause(uint64_t, pc::TimeNs) override {}
    void service(pc::Machine& machine) override;
    const AudioDeviceStats& deviceStats() const override { return stats_; }
    void runChanged(pc::Machine& machine) override;

  private:
    void send();

    pc::SoundOutput& output_;
    std::vector<uint8_t> pending_;
    pc::TimeNs periodNs_ = 0;
    double lastSendMs_ = 0;
    int active_ = -1;  // as last told to the graph
    AudioDeviceStats stats_;
    bool muted_ = false;
    int servicesSinceClockRead_ = 0;
};

}  // namespace host
