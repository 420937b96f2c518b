/*
 * Runs a program on an in-process machine and records its output for later comparison. The
 * constructor attaches a recorder, a queue of frame-timed actions and scripted key input to the
 * machine, so they must be in place before run() starts the program. While it runs, callbacks
 * store a hash per frame and the sample bytes by timeline position, overwriting entries when the
 * same frame or position comes again.
 */
#include "tools/rig/demo_rig.h"

#include <stdexcept>

#include "app/run.h"

namespace rig {

// 64-bit FNV-1a: each byte is XORed in before the multiply, so order matters; a count of zero
// gives the starting constant.
uint64_t hashBytes(const uint8_t* data, std::size_t count) {
    uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < count; ++i) {
        hash = (hash ^ data[i]) * 1099511628211ull;
    }
    return hash;
}

void Seen::frameCopied(pc::Machine& machine, uint64_t frame) {
    const uint8_t* video = machine.memory().at(pc::videoMemoryPhysical);
    const auto& dac = machine.vga().dac();
    // The DAC is hashed too, so a palette change shows up even when the pixels stay the same.
    frameHashes[frame] = hashBytes(video, 64000) ^
                         hashBytes(reinterpret_cast<const uint8_t*>(dac.data()), sizeof dac);
}

void Seen::samples(std::span<const uint8_t> data, pc::TimeNs period) {
    periodNs = period;
    // Counts back from the output's end time, taken to include this block: end 1000, period 10 and
    // 20 samples give start 800, so the keys run from 80 to 99.
    const pc::TimeNs startNs = output_.endTime() - static_cast<pc::TimeNs>(data.size()) * period;
    const auto first = static_cast<uint64_t>(startNs / period);
    for (std::size_t i = 0; i < data.size(); ++i) {
        samplesAt[first + i] = data[i];
    }
}

class DemoRun::Actions : public pc::Frontend {
  public:
    void service(pc::Machine& machine) override {
        while (!due_.empty() && machine.framesCopied() >= due_.begin()->first) {
            auto action = std::move(due_.begin()->second);
            // Removed before it is called, so an action may queue others through atFrame(); one
            // whose frame is already reached runs in this same loop.
            due_.erase(due_.begin());
            action(machine);
        }
    }
    std::multimap<uint64_t, std::function<void(pc::Machine&)>> due_;
};

namespace {

pc::MachineConfig configOf(const DemoSetup& setup) {
    pc::MachineConfig config;
    config.framesPerSecond = setup.framesPerSecond;
    return config;
}

}  // namespace

DemoRun::DemoRun(const DemoSetup& setup)
    : machine_(configOf(setup)), scope_(machine_), sound_(machine_) {
    machine_.files().mapDrive('C', TAEDQUEN_RIG_DATA_DIR "/c");
    machine_.files().mapDrive('D', TAEDQUEN_RIG_DATA_DIR "/d");
    machine_.setConsole(&console_);
    if (setup.keyframes) {
        machine_.moments().keepKeyframes(setup.keyframeBudgetBytes, &codec_);
    }
    seen_ = std::make_unique<Seen>(sound_.output());
    sound_.output().addListener(seen_.get());
    machine_.addFrontend(seen_.get());
    actions_ = std::make_unique<Actions>();
    machine_.addFrontend(actions_.get());
    input_ = std::make_unique<host::ScriptedInput>(setup.keys, setup.exitAfter);
    machine_.addFrontend(input_.get());
    if (!setup.keyRecord.empty()) {
        std::string whyNot;
        keyRecorder_ = host::KeyRecorder::create(setup.keyRecord, machine_, whyNot);
        if (!keyRecorder_) {
            throw std::runtime_error(whyNot);
        }
    }
}

DemoRun::~DemoRun() {
    // seen_ is destroyed before sound_, which would otherwise still hold a pointer to it.
    sound_.output().removeListener(seen_.get());
}

void DemoRun::atFrame(uint64_t frame, std::function<void(pc::Machine&)> action) {
    actions_->due_.emplace(frame, std::move(action));
}

int DemoRun::run() {
    const int status = app::Run::runProgramOn(machine_);
    if (keyRecorder_) {
        // A null ending is recorded as an empty string.
        keyRecorder_->finish(input_->endedRun() != nullptr ? input_->endedRun() : "");
    }
    return status;
}

std::vector<host::ScriptedKey> keysOfFile(const std::filesystem::path& file) {
    std::string text;
    std::string error;
    if (!host::readKeyFile(file, text, error)) {
        throw std::runtime_error(file.string() + ": " + error);
    }
    auto parsed = host::parseKeyScript(text);
    if (!parsed.error.empty()) {
        throw std::runtime_error(file.string() + ": " + parsed.error);
    }
    return parsed.keys;
}

}  // namespace rig
