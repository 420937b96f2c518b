// A fresh machine with the sound devices, default settings, a music fixture on drive C:
// and the card's output captured, for the sound tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "config/settings.h"
#include "platform/pc/sound_devices.h"
#include "sound/playback.h"
#include "sound/sound_ports.h"
#include "tests/support/test_machine.h"

namespace sound_tests {

class Capture : public pc::SoundListener {
  public:
    void samples(std::span<const uint8_t> data, pc::TimeNs) override {
        played.insert(played.end(), data.begin(), data.end());
    }
    void pause(uint64_t count, pc::TimeNs) override { paused += count; }
    std::vector<uint8_t> played;
    uint64_t paused = 0;
};

// Music bytes that never read as the card's silence (80h).
inline std::vector<uint8_t> musicBytes(std::size_t count) {
    std::vector<uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>((i * 37 + 11) % 127);
    }
    return bytes;
}

class SoundRig {
  public:
    explicit SoundRig(pc::SoundCardConfig card = {}) : devices(t.machine, card) {
        t.machine.files().mapDrive('C', folder.path());
        config::settings = config::defaultSettings();
        config::settings.irq = card.irq;
        config::settings.dmaChannel = card.dma;
        config::settings.basePort = card.base;
        sound::playbackStopped = false;
        sound::playback = {};
        sound::deriveSoundPorts();
        devices.output().addListener(&capture);
        freeAtStart = t.machine.heap().freeBytes();
    }

    // The music file: a 47-byte header and then music.
    std::filesystem::path writeMusic(const std::vector<uint8_t>& music,
                                     std::size_t headerBytes = sound::musicDataOffset) {
        std::string bytes(headerBytes, 'H');
        bytes.append(music.begin(), music.end());
        return folder.write("TaEdQuen/blood.wav", bytes);
    }

    // The bundled drives for a run of the whole program: the models, the music and the
    // setup file in the rig's C: (with the setup file's lines, counted from 1, changed as
    // given), and the graphics files on D:.
    void useBundledDrives(const std::map<int, std::string>& setupLines = {}) {
        testing_support::copyBundledDriveC(folder, setupLines);
        t.machine.files().mapDrive('D', testing_support::bundledData() / "d");
    }

    // Runs body on the machine; fails the test if the program ended inside it.
    void run(const std::function<void()>& body) {
        const auto status = t.run(body);
        EXPECT_FALSE(status) << "the program ended with status " << *status;
    }
    void runFor(pc::TimeNs ns) {
        run([&] { t.machine.scheduler().waitUntil(t.machine.now() + ns); });
    }
    bool everythingReleased() {
        return t.machine.heap().freeBytes() == freeAtStart && t.machine.files().openCount() == 0;
    }

    testing_support::TestMachine t;
    testing_support::ScratchFolder folder;
    pc::SoundDevices devices;
    Capture capture;
    uint32_t freeAtStart = 0;
};

// The trace as text, "out 0A 05" and "in 22E" (the value read left out).
inline std::vector<std::string> describe(const std::vector<pc::PortAccess>& trace) {
    std::vector<std::string> lines;
    char text[32];
    for (const pc::PortAccess& a : trace) {
        if (a.direction == pc::PortAccess::Direction::in) {
            std::snprintf(text, sizeof text, "in %02X", a.port);
        } else {
            std::snprintf(text, sizeof text, "out %02X %02X", a.port, a.value);
        }
        lines.emplace_back(text);
    }
    return lines;
}

// The bytes written to one port, in order.
inline std::vector<uint8_t> writesTo(const std::vector<pc::PortAccess>& trace, uint16_t port) {
    std::vector<uint8_t> values;
    for (const pc::PortAccess& a : trace) {
        if (a.direction == pc::PortAccess::Direction::out && a.port == port) {
            values.push_back(a.value);
        }
    }
    return values;
}

// The length of every 14h block in the DSP's command stream.
inline std::vector<int> blockLengths(const std::vector<pc::PortAccess>& trace) {
    const std::vector<uint8_t> dsp = writesTo(trace, 0x22C);
    std::vector<int> lengths;
    for (std::size_t i = 0; i < dsp.size(); ++i) {
        if (dsp[i] == 0x40) {
            ++i;
        } else if (dsp[i] == 0x14 && i + 2 < dsp.size()) {
            lengths.push_back((dsp[i + 1] | dsp[i + 2] << 8) + 1);
            i += 2;
        }
    }
    return lengths;
}

}  // namespace sound_tests
