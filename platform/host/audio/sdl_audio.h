// Live sound through the SDL audio device: the card's timeline, widened and resampled to
// the device's rate (CardResampler), handed to SDL's audio thread through a lock-free
// queue that keeps it in step with the machine's clock (DeviceQueue says how). The device
// starts playing once a prebuffer of tens of milliseconds has built up, and again after
// the card fell silent, so the handler's small delays never click.
#pragma once

#include <memory>
#include <string>

#include "platform/host/audio/audio_device.h"
#include "platform/pc/machine.h"
#include "platform/pc/sound_output.h"

namespace host {

class SdlAudio : public pc::SoundListener, public AudioDeviceFrontend {
  public:
    static constexpr pc::TimeNs prebufferNs = livePrebufferNs;

    // Listens to output, whose timeline follows machineClock (without one, as in a test
    // that hands sound over by hand, only the ring bounds the queue). Gives nothing (and a
    // reason) when no audio device can be opened.
    static std::unique_ptr<SdlAudio> open(pc::SoundOutput& output, std::string& whyNot,
                                          const pc::Clock* machineClock = nullptr);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void samples(std::span<const uint8_t> data, pc::TimeNs periodNs) override;
    // A pause is not queued: the device's buffer runs out and plays silence by itself.
    void pause(uint64_t, pc::TimeNs) override {}
    // Tells the device whether more sound is on its way; counts the device's underruns
    // and stretches of sound left out as gaps, and its dropped and short frames.
    void service(pc::Machine& machine) override;
    const AudioDeviceStats& deviceStats() const override;
    // The emulator's pause holds the device with what it has buffered, so the sound goes on
    // in step; fast-forward mutes the output until the machine runs at its speed again.
    void runChanged(pc::Machine& machine) override;
    // A jump or a rewind took the machine elsewhere in the run (the rewind itself is mute:
    // the device plays out what it has): the converter's sound belongs to the moment left,
    // and the device primes anew from the moment reached.
    void momentReached(pc::Machine& machine) override;

    int deviceRateHz() const;

    struct Impl;

  private:
    explicit SdlAudio(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
