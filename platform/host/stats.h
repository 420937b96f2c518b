// --stats: at exit, frames, machine and host seconds, frames per second (over the whole run
// and over the frame loop alone), audio blocks, gaps and late samples, and with an audio
// device its dropped and short frames, on stderr.
#pragma once

#include <chrono>

#include "platform/host/audio/audio_device.h"
#include "platform/pc/machine.h"

namespace host {

class StatsReport : public pc::Frontend {
  public:
    // The counts of the audio device that plays the card's sound, when one does.
    void reportAudioDevice(const AudioDeviceStats* audioDevice) { audioDevice_ = audioDevice; }
    // The host's time counts from the run's first service point.
    void service(pc::Machine& machine) override;
    void frameCopied(pc::Machine& machine, uint64_t frame) override;
    void atExit(pc::Machine& machine, int status) override;
    // Counts the whole run, also what a seek runs unseen.
    bool runsUnseen() const override { return true; }

  private:
    // Host seconds since the run's start (the steady clock's; read only at the start, the
    // first frame and the end).
    double hostSeconds() const;

    const AudioDeviceStats* audioDevice_ = nullptr;
    bool started_ = false;
    std::chrono::steady_clock::time_point start_{};
    double firstFrameHostSeconds_ = -1;
    pc::TimeNs firstFrameMachineNs_ = 0;
};

}  // namespace host
