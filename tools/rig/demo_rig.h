// The demo on a machine of its own, for the tests and benchmarks of moments: no window, no
// sound device, the bundled drives; what it showed (each frame's hash, by frame number) and
// what the card played (its samples, by their place on the card's timeline), the latest of
// each where a seek ran a stretch again; actions at frames, as a user at a window would
// take them. A seek's unseen stretch is not seen here either.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/key_recorder.h"
#include "platform/host/key_script.h"
#include "platform/host/scripted_input.h"
#include "platform/host/zlib_codec.h"
#include "platform/pc/machine.h"
#include "platform/pc/sound_devices.h"

namespace rig {

struct DemoSetup {
    std::vector<host::ScriptedKey> keys;
    std::optional<host::When> exitAfter;
    double framesPerSecond = 70;
    bool keyframes = true;
    std::size_t keyframeBudgetBytes = 32u << 20;
    // Written as --record-keys writes it, when given.
    std::filesystem::path keyRecord;
};

// What a run showed and played.
struct Seen : pc::Frontend, pc::SoundListener {
    explicit Seen(pc::SoundOutput& output) : output_(output) {}
    void frameCopied(pc::Machine& machine, uint64_t frame) override;
    void samples(std::span<const uint8_t> data, pc::TimeNs periodNs) override;
    void pause(uint64_t, pc::TimeNs) override {}

    std::map<uint64_t, uint64_t> frameHashes;
    // The card's samples by their place on its timeline (time / period).
    std::map<uint64_t, uint8_t> samplesAt;
    pc::TimeNs periodNs = 0;

  private:
    pc::SoundOutput& output_;
};

class DemoRun {
  public:
    explicit DemoRun(const DemoSetup& setup);
    ~DemoRun();
    DemoRun(const DemoRun&) = delete;
    DemoRun& operator=(const DemoRun&) = delete;

    // Once, at the first service point after frame `frame` was copied in the run as it goes
    // live (not while a seek runs it unseen).
    void atFrame(uint64_t frame, std::function<void(pc::Machine&)> action);
    // Runs the program to its end; gives its status.
    int run();

    pc::Machine& machine() { return machine_; }
    Seen& seen() { return *seen_; }

  private:
    class Actions;

    pc::Machine machine_;
    pc::MachineScope scope_;
    pc::SoundDevices sound_;
    host::ZlibCodec codec_;
    std::unique_ptr<Seen> seen_;
    std::unique_ptr<Actions> actions_;
    std::unique_ptr<host::ScriptedInput> input_;
    std::unique_ptr<host::KeyRecorder> keyRecorder_;
    struct QuietConsole : pc::Console {
        void write(std::string_view) override {}
        Input takeLine(std::string&) override { return Input::ended; }
    } console_;
};

// The keys of a key file, or of a run's record, as a key script's entries.
std::vector<host::ScriptedKey> keysOfFile(const std::filesystem::path& file);

uint64_t hashBytes(const uint8_t* data, std::size_t count);

}  // namespace rig
