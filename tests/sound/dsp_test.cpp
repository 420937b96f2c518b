/*
 * Checks how the sound code derives its ports, finds the DSP, and starts and stops the music
 * around the program's start and exit, all against a simulated machine. Each rig holds the machine
 * and its card; code under test runs inside run(), and once traceOn() has been called the port
 * accesses collect in rig.t.trace, which describe and writesTo turn into comparable text and
 * bytes. The sound code keeps its state in globals (settings, soundPorts, playback,
 * playbackStopped), so settings must be in place before the call that reads them. Keys are queued
 * before a run, since nobody types during it.
 */
#include <gtest/gtest.h>

#include <array>

#include "config/settings.h"
#include "driver/program.h"
#include "driver/program_exit.h"
#include "platform/pc/line_input.h"
#include "platform/services.h"
#include "platform/timing.h"
#include "sound/dsp.h"
#include "sound/music.h"
#include "sound/playback.h"
#include "sound/sound_ports.h"
#include "tests/sound/sound_rig.h"

namespace {

using sound_tests::describe;
using sound_tests::SoundRig;
using sound_tests::writesTo;
using Strings = std::vector<std::string>;

TEST(SoundPorts, FollowBaseAndIrq) {
    using Ports = std::array<uint16_t, 7>;
    struct Case {
        uint16_t base;
        uint8_t irq;
        Ports expected;  // reset, read data, write, write status, read status, mask, command
    };
    // The DSP ports lie at fixed distances from the base: 6, 0Ah, 0Ch (twice) and 0Eh. IRQs 0 to 7
    // use the first interrupt controller, and 8 is the lowest that moves to A1h/A0h. The last row
    // pins the 16-bit wrap: FFFAh + 6 is 0000h and FFFAh + 0Eh is 0008h.
    const Case cases[] = {
        {0x220, 7, {0x226, 0x22A, 0x22C, 0x22C, 0x22E, 0x21, 0x20}},
        {0x220, 8, {0x226, 0x22A, 0x22C, 0x22C, 0x22E, 0xA1, 0xA0}},
        {0x240, 10, {0x246, 0x24A, 0x24C, 0x24C, 0x24E, 0xA1, 0xA0}},
        {0x220, 5, {0x226, 0x22A, 0x22C, 0x22C, 0x22E, 0x21, 0x20}},
        {0xFFFA, 0, {0x0000, 0x0004, 0x0006, 0x0006, 0x0008, 0x21, 0x20}},
    };
    for (const Case& c : cases) {
        config::settings.basePort = c.base;
        config::settings.irq = c.irq;
        // The ports are a stored result, not computed on use, so this has to run again after each
        // change of base or IRQ.
        sound::deriveSoundPorts();
        const sound::SoundPorts& p = sound::soundPorts;
        EXPECT_EQ(Ports({p.resetPort, p.readDataPort, p.writePort, p.writeStatusPort,
                         p.readStatusPort, p.picMaskPort, p.picCommandPort}),
                  c.expected)
            << std::hex << c.base << " irq " << std::dec << int{c.irq};
    }
}

TEST(DetectDsp, FindsTheCardAfterWaitingForItsAnswer) {
    SoundRig rig;
    rig.t.traceOn();
    bool found = false;
    rig.run([&] { found = sound::detectDsp(); });
    EXPECT_TRUE(found);
    const Strings lines = describe(rig.t.trace);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "out 226 01");
    EXPECT_EQ(lines[1], "out 226 00");
    EXPECT_EQ(lines.back(), "in 22A");
    EXPECT_EQ(rig.t.trace.back().value, 0xAA);
    // The access just before the data read must be the status read that saw bit 7 set, which shows
    // that the data port was not read before the answer was ready.
    EXPECT_EQ(rig.t.trace[rig.t.trace.size() - 2].value & 0x80, 0x80);
    // Two reset writes, one status read and the data read make four accesses; more than four means
    // the status was polled repeatedly.
    EXPECT_GT(lines.size(), 4u) << "the answer takes longer than one status read";
}

TEST(DetectDsp, ReadingStraightAfterTheResetFindsNothing) {
    // What a detection without the wait sees on this card.
    SoundRig rig;
    uint8_t answer = 0;
    rig.run([&] {
        platform::outPort(sound::soundPorts.resetPort, 1);
        platform::scaledWait(1);
        platform::outPort(sound::soundPorts.resetPort, 0);
        // The status is read once and its value ignored, so the data read comes before the card
        // has its answer ready.
        platform::inPort(sound::soundPorts.readStatusPort);
        answer = platform::inPort(sound::soundPorts.readDataPort);
    });
    EXPECT_NE(answer, 0xAA);
}

// Claims the DSP's ports and never answers.
class SilentDsp : public pc::PortDevice {
  public:
    // Zero keeps bit 7 of the status clear, so the poll has to run to its limit; it is no AAh
    // answer either.
    uint8_t readPort(uint16_t) override { return 0x00; }
    void writePort(uint16_t, uint8_t) override {}
};

TEST(DetectDsp, GivesUpWithinAFewHundredMicroseconds) {
    for (bool anyDevice : {false, true}) {
        SCOPED_TRACE(anyDevice);
        SoundRig rig(pc::SoundCardConfig{.present = false});
        SilentDsp silent;
        // Declared outside the if so that the claim lasts through the run, and after rig and
        // silent so that it is destroyed before both.
        pc::PortClaim silentPorts;
        if (anyDevice) {
            silentPorts = rig.t.machine.ports().claim("silent DSP", {{0x220, 16}}, silent);
        }
        bool found = true;
        const pc::TimeNs start = rig.t.machine.now();
        rig.run([&] { found = sound::detectDsp(); });
        EXPECT_FALSE(found);
        // The bound is the 1 ms reset pulse plus 400 us for the polling, with or without a device
        // on the ports.
        EXPECT_LE(rig.t.machine.now() - start, pc::nsPerMs + 400 * pc::nsPerUs);
    }
}

// The ports of the card, the first DMA controller with its page registers, and the two
// interrupt controllers.
bool isSoundPort(uint16_t port) {
    // The card's range assumes base 220h; a test with another base needs other bounds here.
    return (port >= 0x220 && port <= 0x22F) || port <= 0x0F || (port >= 0x81 && port <= 0x8F) ||
           port == 0x20 || port == 0x21 || port == 0xA0 || port == 0xA1;
}

void passTheTitleKeyWaits(pc::Machine& machine) {
    // Two keys are left for the title's waits once the pause has dropped the first.
    for (int key = 0; key < 3; ++key) {  // the pause takes the first and drops it
        machine.keyboard().push(0x3920);
    }
}

TEST(Music, DisabledSoundTouchesNoPort) {
    SoundRig rig;
    rig.useBundledDrives({{3, "0"}});
    passTheTitleKeyWaits(rig.t.machine);
    rig.t.traceOn();
    EXPECT_EQ(rig.t.run([] {
        driver::startUp();
        driver::exitProgram();
    }),
              0);
    EXPECT_EQ(rig.t.console.output, "");
    EXPECT_EQ(rig.t.machine.vga().mode(), 0x03);
    // Guards the loop below, which would pass on an empty trace.
    EXPECT_FALSE(rig.t.trace.empty()) << "the trace sees the program's ports";
    for (const pc::PortAccess& a : rig.t.trace) {
        EXPECT_FALSE(isSoundPort(a.port)) << std::hex << a.port;
    }
    EXPECT_EQ(rig.devices.output().blocks(), 0u);
}

// "Cannot find music file", "Sound Blaster Init Error!" and the prompt; after y the
// program runs without music and still switches the speaker on, and the way out stops
// nothing; after n it ends there. The keys typed ahead answer the prompt first (echoed),
// then pass the title's waits.
TEST(Music, AMissingMusicFileAsksAndTheExitStopsNothing) {
    for (const char* reply : {"y", "n"}) {
        SCOPED_TRACE(reply);
        SoundRig rig;
        rig.useBundledDrives({{19, "C:\\TaEdQuen\\missing.wav"}});
        rig.t.machine.keyboard().push(pc::keyWordForCharacter(static_cast<uint8_t>(reply[0])));
        rig.t.machine.keyboard().push(0x1C0D);
        passTheTitleKeyWaits(rig.t.machine);
        // 0Fh is the vector of IRQ 7 (8 + 7). It is compared after the run to show that no handler
        // was left installed.
        const platform::FarPtr biosVector = rig.t.machine.bios().vector(0x0F);
        rig.t.traceOn();
        bool startedUp = false;
        EXPECT_EQ(rig.t.run([&] {
            driver::startUp();
            // After n the program ends inside startUp, so this line is not reached, although the
            // run still returns 0.
            startedUp = true;
            driver::exitProgram();
        }),
                  0);
        const bool yes = std::string_view(reply) == "y";
        EXPECT_EQ(startedUp, yes);
        EXPECT_EQ(rig.t.console.output,
                  std::string("DSP sucsessfully find!\nCannot find music file\n"
                              "Sound Blaster Init Error!\nContinue y/n ?") +
                      reply + (yes ? "\n\n" : "\n"));
        EXPECT_EQ(writesTo(rig.t.trace, 0x22C),
                  yes ? std::vector<uint8_t>{0xD1} : std::vector<uint8_t>{})
            << "the speaker-on command after y; no speaker-off, no halt";
        // No access to the first DMA controller or to either interrupt mask: no transfer was set
        // up and no line was unmasked.
        for (const pc::PortAccess& a : rig.t.trace) {
            EXPECT_FALSE(a.port <= 0x0F || a.port == 0x21 || a.port == 0xA1) << std::hex << a.port;
        }
        EXPECT_EQ(rig.t.machine.bios().vector(0x0F).segment, biosVector.segment);
        EXPECT_EQ(rig.t.machine.bios().vector(0x0F).offset, biosVector.offset);
        EXPECT_EQ(rig.t.machine.files().openCount(), 0);
        EXPECT_EQ(rig.devices.output().blocks(), 0u);
    }
}

TEST(Music, WithoutACardTheSpeakerCommandStillGoesOutAndExitTouchesNothing) {
    SoundRig rig(pc::SoundCardConfig{.present = false});
    rig.writeMusic(sound_tests::musicBytes(1000));
    // Starts as true so that the false below must come from startMusic.
    bool answered = true;
    rig.run([&] { answered = sound::startMusic(); });
    EXPECT_FALSE(answered);
    EXPECT_EQ(rig.t.console.output, "");
    rig.t.traceOn();
    const pc::TimeNs before = rig.t.machine.now();
    rig.run([&] { sound::speakerOn(); });
    EXPECT_EQ(describe(rig.t.trace), Strings({"in 22C", "out 22C D1"}));
    EXPECT_LE(rig.t.machine.now() - before, 2 * pc::nsPerUs) << "returns at once";
    rig.t.trace.clear();
    // With answered false the exit must not send even a speaker-off, although speakerOn has just
    // written to the DSP.
    rig.run([&] { sound::stopMusicAtExit(answered); });
    EXPECT_TRUE(rig.t.trace.empty());
    EXPECT_TRUE(rig.everythingReleased());
}

TEST(Music, FoundCardStartsThePlayback) {
    SoundRig rig;
    // 1000 bytes last 125 ms at 8000 Hz, so the exit below comes while the music still plays.
    rig.writeMusic(sound_tests::musicBytes(1000));
    bool answered = false;
    rig.run([&] { answered = sound::startMusic(); });
    EXPECT_TRUE(answered);
    EXPECT_EQ(rig.t.console.output, "DSP sucsessfully find!\n");
    EXPECT_TRUE(sound::playback.running);
    EXPECT_FALSE(sound::playbackStopped);
    rig.run([&] { sound::stopMusicAtExit(answered); });
    EXPECT_TRUE(sound::playbackStopped);
    EXPECT_TRUE(rig.everythingReleased());
}

}  // namespace
