// The card's sound through WebAudio: the timeline's 8-bit samples go to the page's audio
// graph at the card's own rate, in small batches by the machine's time (the machine wakes
// for them while the card plays); the graph resamples them to the device's rate, starts
// playing after a small prebuffer and counts the gaps where it ran dry while sound was
// still coming (deviceStats). Paused and in fast-forward it is silent: what the graph still
// holds is dropped, nothing is sent.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/host/audio/audio_device.h"
#include "platform/pc/machine.h"
#include "platform/pc/sound_output.h"

namespace host {

class WebAudio : public pc::SoundListener, public AudioDeviceFrontend {
  public:
    // browserTurns: how many times the page has given the browser its turn so far
    // (WebPage::browserTurns), so that a turn sends one batch at most.
    WebAudio(pc::SoundOutput& output, std::function<uint64_t()> browserTurns);
    ~WebAudio() override;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    void samples(std::span<const uint8_t> data, pc::TimeNs periodNs) override;
    // A pause is not sent: the graph's buffer runs out and plays silence by itself.
    void pause(uint64_t, pc::TimeNs) override {}
    void service(pc::Machine& machine) override;
    pc::TimeNs nextEventTime(const pc::Machine& machine) const override;
    const AudioDeviceStats& deviceStats() const override { return stats_; }
    void runChanged(pc::Machine& machine) override;

  private:
    void send();

    pc::SoundOutput& output_;
    std::function<uint64_t()> browserTurns_;
    std::vector<uint8_t> pending_;
    pc::TimeNs periodNs_ = 0;
    pc::TimeNs lastSendNs_ = 0;           // the machine's time at the last batch
    uint64_t sentInTurn_ = ~uint64_t{0};  // the browser's turn of the last batch
    int active_ = -1;                     // as last told to the graph
    AudioDeviceStats stats_;
    bool muted_ = false;
};

}  // namespace host
