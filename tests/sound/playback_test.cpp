/*
 * Tests the playback of the music from the programming of a single block to the stop.
 * startPlayback checks the settings, opens the file, hooks the interrupt and starts the first
 * block; from then on the card's interrupt at the end of a block starts the next one, and the last
 * interrupt, or the program's exit, stops the playback and releases what it held. The tests drive
 * this in simulated time: run() executes program code, runFor() lets time and interrupts pass, and
 * the port trace, the captured samples and the globals in sound show the outcome. A trace covers
 * just what follows traceOn(), so where that call stands decides what a test compares.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "config/settings.h"
#include "platform/services.h"
#include "platform/timing.h"
#include "sound/music.h"
#include "sound/playback.h"
#include "tests/sound/sound_rig.h"

namespace {

using pc::nsPerMs;
using pc::nsPerUs;
using sound_tests::blockLengths;
using sound_tests::describe;
using sound_tests::musicBytes;
using sound_tests::SoundRig;
using sound_tests::writesTo;
using Strings = std::vector<std::string>;

// One sample at 8000 Hz: 1,000,000 us / 8000 = 125 us.
constexpr pc::TimeNs samplePeriod8000 = 125 * nsPerUs;

TEST(StartBlock, ProgramsChannel1AndTheDsp) {
    SoundRig rig;
    rig.t.traceOn();
    rig.run([] { sound::startBlock({0x1234, 0x0005}, 320, 8000); });
    // 1234h:0005h is physical address 12345h: 45h and 23h go to the address port low byte first,
    // 01h to the page register. Lengths are sent less one, 320 - 1 = 13Fh, to the DMA controller
    // and to the DSP alike. Channel 1 is masked while it is programmed and opened again before the
    // DSP gets its command, because the card begins to request bytes as soon as the length is
    // complete. Each byte for the DSP follows a status read of the same port.
    EXPECT_EQ(describe(rig.t.trace),
              Strings({"out 0A 05", "out 0C 00", "out 0B 49", "out 02 45", "out 02 23", "out 83 01",
                       "out 03 3F", "out 03 01", "out 0A 01", "in 22C", "out 22C 40", "in 22C",
                       "out 22C 83", "in 22C", "out 22C 14", "in 22C", "out 22C 3F", "in 22C",
                       "out 22C 01"}));
}

TEST(StartBlock, TimeConstantFollowsTheRate) {
    struct Case {
        uint16_t rateHz;
        int32_t timeConstant;
    };
    // The constant is 256 less the whole microseconds of a sample period. 11025 Hz gives 1,000,000
    // / 11025 = 90.7, cut to 90, so 256 - 90 = 166; 4000 Hz gives 256 - 250 = 6.
    for (const Case c : {Case{8000, 131}, Case{11025, 166}, Case{22050, 211}, Case{4000, 6}}) {
        EXPECT_EQ(sound::timeConstantFor(c.rateHz), c.timeConstant) << c.rateHz;
        SoundRig rig;
        rig.t.traceOn();
        rig.run([&] { sound::startBlock({0x2000, 0}, 100, c.rateHz); });
        const std::vector<uint8_t> dsp = writesTo(rig.t.trace, 0x22C);
        // The five bytes are the rate command, its constant, the play command and the two length
        // bytes, so the constant is dsp[1].
        ASSERT_EQ(dsp.size(), 5u);
        EXPECT_EQ(dsp[1], c.timeConstant) << c.rateHz;
    }
}

TEST(StartPlayback, UnmasksTheLineMasksTheSetupChannelThenStartsTheFirstBlock) {
    struct Case {
        uint8_t irq;
        uint8_t dmaChannel;
        uint16_t maskPort;
        uint8_t lineBit;
    };
    for (const Case& c : {Case{7, 1, 0x21, 0x80}, Case{10, 3, 0xA1, 0x04}}) {
        SCOPED_TRACE(testing::Message() << "IRQ " << int{c.irq} << ", DMA " << int{c.dmaChannel});
        SoundRig rig(pc::SoundCardConfig{.irq = c.irq});
        config::settings.dmaChannel = c.dmaChannel;
        rig.writeMusic(musicBytes(1000));
        rig.t.traceOn();
        rig.run([] { sound::startPlayback(); });
        ASSERT_FALSE(rig.t.trace.empty());
        // The expected write is built from the mask that was read, so the test holds for any
        // initial mask and also proves that the other lines' bits are kept.
        const uint8_t mask = rig.t.trace[0].value;
        // startPlayback allocates the buffer, so its address is known only after the run.
        const uint32_t physical = platform::physicalAddress(sound::playback.sampleBuffer[0]);
        auto line = [](const char* format, unsigned a, unsigned b = 0) {
            char text[32];
            std::snprintf(text, sizeof text, format, a, b);
            return std::string(text);
        };
        EXPECT_EQ(
            describe(rig.t.trace),
            Strings({line("in %02X", c.maskPort),
                     line("out %02X %02X", c.maskPort, mask & ~c.lineBit & 0xFF),
                     line("out 0A %02X", c.dmaChannel + 4u), "out 0C 00",
                     // The first block: 320 bytes of buffer 1 on channel 1.
                     "out 0A 05", "out 0C 00", "out 0B 49", line("out 02 %02X", physical & 0xFF),
                     line("out 02 %02X", (physical >> 8) & 0xFF),
                     line("out 83 %02X", physical >> 16), "out 03 3F", "out 03 01", "out 0A 01",
                     "in 22C", "out 22C 40", "in 22C", "out 22C 83", "in 22C", "out 22C 14",
                     "in 22C", "out 22C 3F", "in 22C", "out 22C 01"}));
    }
}

TEST(StartPlayback, RefusesSettingsItCannotPlayWithoutTouchingAnything) {
    struct Case {
        uint16_t rateHz;
        uint8_t irq;
        uint8_t dmaChannel;
        bool playable;
    };
    // The time constant must fit a byte. 3892 Hz has a period of 256 whole microseconds and a
    // constant of 0, the lowest that fits; 3891 Hz has 257 and would need -1. A rate of 0 has no
    // period at all. IRQs end at 15 and DMA channels at 3.
    const Case cases[] = {
        {8000, 7, 1, true},  {3892, 7, 1, true},   {65535, 15, 3, true},  {0, 7, 1, false},
        {3891, 7, 1, false}, {8000, 16, 1, false}, {8000, 255, 1, false}, {8000, 7, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.rateHz << " irq " << int{c.irq} << " dma " << int{c.dmaChannel});
        SoundRig rig;
        // The file exists, so a refusal below cannot be blamed on missing music.
        rig.writeMusic(musicBytes(100));
        config::settings.sampleRate = c.rateHz;
        config::settings.irq = c.irq;
        config::settings.dmaChannel = c.dmaChannel;
        EXPECT_EQ(sound::soundSettingsPlayable(), c.playable);
        // For playable settings just the predicate is checked; the rest of the loop is about
        // refusals.
        if (c.playable) {
            continue;
        }
        rig.t.traceOn();
        rig.run([] { sound::startPlayback(); });
        // A refusal sets the same flag as a stop, which sets it apart from the case with nothing
        // to play, where the flag stays false.
        EXPECT_TRUE(sound::playbackStopped);
        EXPECT_TRUE(rig.t.trace.empty());
        EXPECT_TRUE(rig.everythingReleased());
    }
}

TEST(Playback, BlocksFollowTheMusicAndTheLastInterruptStops) {
    struct Case {
        std::size_t musicBytes;
        std::vector<int> blocks;
        uint16_t bufferSize = 320;
    };
    // Files of 48 and 49 bytes hold one and two bytes of music.
    for (const Case& c : {Case{1000, {320, 320, 320, 40}}, Case{640, {320, 320}}, Case{100, {100}},
                          Case{1, {1}}, Case{2, {2}}, Case{3, {1, 1, 1}, 1}}) {
        SCOPED_TRACE(testing::Message() << c.musicBytes << " bytes, buffers of " << c.bufferSize);
        SoundRig rig;
        rig.writeMusic(musicBytes(c.musicBytes));
        config::settings.bufferSize = c.bufferSize;
        const platform::FarPtr biosVector = rig.t.machine.bios().vector(0x0F);
        rig.t.traceOn();
        rig.run([] { sound::startPlayback(); });
        ASSERT_TRUE(sound::playback.running);
        EXPECT_EQ(rig.t.machine.bios().vector(0x0F).offset,
                  platform::codeAddress(&sound::soundInterrupt).offset);
        // 1000 bytes take 1000 * 125 us = 125 ms. The run halts 50 us before that, where the music
        // must still be going, and then passes it by 150 us.
        const pc::TimeNs end =
            rig.t.machine.now() + static_cast<pc::TimeNs>(c.musicBytes) * samplePeriod8000;
        rig.runFor(end - 50 * nsPerUs - rig.t.machine.now());
        EXPECT_FALSE(sound::playbackStopped);
        rig.runFor(200 * nsPerUs);
        EXPECT_TRUE(sound::playbackStopped);
        EXPECT_FALSE(sound::playback.running);
        EXPECT_EQ(blockLengths(rig.t.trace), c.blocks);
        EXPECT_EQ(rig.devices.output().blocks(), c.blocks.size());
        EXPECT_EQ(rig.capture.played.size(), c.musicBytes);
        EXPECT_TRUE(rig.everythingReleased());
        EXPECT_EQ(rig.t.machine.bios().vector(0x0F).offset, biosVector.offset);
        EXPECT_EQ(rig.t.machine.bios().vector(0x0F).segment, biosVector.segment);
        EXPECT_EQ(rig.devices.pic().master().mask() & 0x80, 0x80);
        const std::vector<uint8_t> dsp = writesTo(rig.t.trace, 0x22C);
        // One speaker-off command means that the stop ran once.
        EXPECT_EQ(std::count(dsp.begin(), dsp.end(), uint8_t{0xD3}), 1);
    }
}

TEST(Playback, TheLastInterruptStopsAndEndsTheInterrupt) {
    SoundRig rig;
    rig.writeMusic(musicBytes(100));
    rig.run([] { sound::startPlayback(); });
    // Tracing starts after the first block is under way, so the nine accesses below belong to the
    // stop alone. 100 bytes last 12.5 ms, within the 20 ms that follow.
    rig.t.traceOn();
    rig.runFor(20 * nsPerMs);
    ASSERT_TRUE(sound::playbackStopped);
    ASSERT_EQ(rig.t.trace.size(), 9u) << testing::PrintToString(describe(rig.t.trace));
    // The seventh access is the read of the interrupt mask; the size check above keeps the index
    // in range.
    const uint8_t mask = rig.t.trace[6].value;
    char maskWrite[16];
    std::snprintf(maskWrite, sizeof maskWrite, "out 21 %02X", mask | 0x80);
    // Speaker off, the transfer halted, the card's request read, the line masked, then the
    // end of the interrupt.
    EXPECT_EQ(describe(rig.t.trace),
              Strings({"in 22C", "out 22C D3", "in 22C", "out 22C D0", "out 0A 05", "in 22E",
                       "in 21", maskWrite, "out 20 20"}));
    EXPECT_EQ(rig.t.machine.bios().vector(0x0F).segment, pc::biosSegment);
    EXPECT_TRUE(rig.everythingReleased());
}

TEST(Playback, CardPlaysTheMusicBytesInOrderSilentUntilTheSpeakerIsOn) {
    // 320 and 322 do not divide 30000, so the last block is a short one; 7 gives blocks of 875 us,
    // which makes the interrupts come far more often.
    for (uint16_t bufferSize : {uint16_t{320}, uint16_t{322}, uint16_t{7}}) {
        SCOPED_TRACE(bufferSize);
        SoundRig rig;
        const std::vector<uint8_t> music = musicBytes(30000);
        rig.writeMusic(music);
        config::settings.bufferSize = bufferSize;
        rig.run([] {
            sound::startPlayback();
            // The wait runs with the music already started: interrupts have to keep refilling the
            // buffers meanwhile, and the samples played in that time come out as 80h.
            platform::scaledWait(900);
            sound::speakerOn();
        });
        rig.runFor(4 * pc::nsPerSecond);
        ASSERT_TRUE(sound::playbackStopped);
        const std::vector<uint8_t>& played = rig.capture.played;
        ASSERT_EQ(played.size(), music.size());
        const auto firstSounding =
            std::find_if(played.begin(), played.end(), [](uint8_t s) { return s != 0x80; }) -
            played.begin();
        // The first byte that differs from 80h marks the switch-on. 0.9 s * 8000 Hz = 7200, with a
        // few samples allowed for the commands and for music bytes that are themselves 80h.
        EXPECT_NEAR(static_cast<double>(firstSounding), 7200.0, 10.0) << "0.9 s at 8000 Hz";
        EXPECT_TRUE(std::equal(played.begin() + firstSounding, played.end(),
                               music.begin() + firstSounding));
        EXPECT_EQ(rig.capture.paused, 0u);
        EXPECT_EQ(rig.t.machine.stats().audioGaps, 0u);
        // Rounded up to count the short last block: 30000 bytes make 94 blocks of 320 or 322 and
        // 4286 of 7.
        EXPECT_EQ(rig.t.machine.stats().audioBlocks, (music.size() + bufferSize - 1) / bufferSize);
        EXPECT_TRUE(rig.everythingReleased());
    }
}

TEST(Playback, InterruptLineSelectsVectorMaskBitAndEndOfInterrupt) {
    struct Case {
        uint8_t irq;
        uint8_t vector;
        uint16_t maskPort;
        uint8_t maskBit;
        Strings endOfInterrupt;
    };
    // IRQs 0 to 7 have vectors from 08h and IRQs 8 to 15 from 70h: 5 gives 0Dh, 10 gives 72h. A
    // line on the second controller must be ended at both, the second one first.
    const Case cases[] = {
        {10, 0x72, 0xA1, 0x04, {"out A0 20", "out 20 20"}},
        {5, 0x0D, 0x21, 0x20, {"out 20 20"}},
        // Wired to IRQ 9: the BIOS ends it at the slave and hands it on to vector 0Ah.
        {2, 0x0A, 0x21, 0x04, {"out A0 20", "out 20 20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.irq});
        SoundRig rig(pc::SoundCardConfig{.irq = c.irq});
        rig.writeMusic(musicBytes(500));
        rig.t.traceOn();
        rig.run([] { sound::startPlayback(); });
        EXPECT_EQ(rig.t.machine.bios().vector(c.vector).offset,
                  platform::codeAddress(&sound::soundInterrupt).offset);
        const std::vector<uint8_t> maskWrites = writesTo(rig.t.trace, c.maskPort);
        ASSERT_EQ(maskWrites.size(), 1u);
        EXPECT_EQ(maskWrites[0] & c.maskBit, 0);
        // Drops the accesses of the start, so that the ends and block lengths below come from the
        // interrupt.
        rig.t.trace.clear();
        // 320 bytes last 40 ms, so 41 ms takes in one interrupt. It starts the remaining 500 - 320
        // = 180 bytes, which would end 22.5 ms later.
        rig.runFor(41 * nsPerMs);  // the first block's interrupt
        Strings ends;
        for (const std::string& line : describe(rig.t.trace)) {
            if (line == "out 20 20" || line == "out A0 20") {
                ends.push_back(line);
            }
        }
        EXPECT_EQ(ends, c.endOfInterrupt);
        EXPECT_EQ(blockLengths(rig.t.trace), std::vector<int>{180});
    }
}

// The program cannot see the card's own jumpers: it plays what the card takes, runs on
// and stops cleanly at the exit.
TEST(Playback, ACardOnAnotherLineOrChannelThanTheSetupFileSaysStallsSilently) {
    struct Case {
        uint8_t cardIrq;
        uint8_t cardDma;
        std::size_t played;
    };
    // IRQ 5 is masked at the controller: the first block plays and its interrupt never
    // comes. On channel 3 the card finds no transfer: nothing plays.
    for (const Case& c : {Case{5, 1, 320}, Case{7, 3, 0}}) {
        SCOPED_TRACE(testing::Message()
                     << "card on IRQ " << int{c.cardIrq} << ", DMA " << int{c.cardDma});
        SoundRig rig(pc::SoundCardConfig{.irq = c.cardIrq, .dma = c.cardDma});
        config::settings.irq = 7;
        config::settings.dmaChannel = 1;
        // The mask and command ports depend on the IRQ setting, which has just been set apart from
        // the card's own line.
        sound::deriveSoundPorts();
        rig.writeMusic(musicBytes(1000));
        rig.run([] { sound::startPlayback(); });
        rig.runFor(500 * nsPerMs);
        EXPECT_EQ(rig.capture.played.size(), c.played);
        // Without the interrupt nothing ends the playback: 500 ms is four times the length of the
        // music, and it still counts as running. The exit below has to stop it.
        EXPECT_TRUE(sound::playback.running);
        EXPECT_FALSE(sound::playbackStopped);
        rig.run([] { sound::stopMusicAtExit(true); });
        EXPECT_TRUE(sound::playbackStopped);
        EXPECT_TRUE(rig.everythingReleased());
        EXPECT_EQ(rig.t.machine.bios().vector(0x0F).segment, pc::biosSegment);
    }
}

TEST(Playback, CardOnIrq2PlaysTheWholeMusicThroughTheBiosCascade) {
    SoundRig rig(pc::SoundCardConfig{.irq = 2});
    const std::vector<uint8_t> music = musicBytes(20000);
    rig.writeMusic(music);
    rig.run([] {
        // The speaker goes on before the first block, so no sample is silenced and the capture can
        // be compared with the music from its first byte.
        sound::speakerOn();
        sound::startPlayback();
    });
    // 20000 bytes last 2.5 s and make 63 blocks, the last of them 160 bytes long.
    rig.runFor(3 * pc::nsPerSecond);
    EXPECT_TRUE(sound::playbackStopped);
    EXPECT_EQ(rig.t.machine.stats().audioBlocks, (music.size() + 319) / 320);
    ASSERT_EQ(rig.capture.played.size(), music.size());
    EXPECT_TRUE(rig.capture.played == music);
    EXPECT_EQ(rig.devices.pic().slave().inService(), 0) << "IRQ 9 ended every time";
    EXPECT_EQ(rig.devices.pic().master().inService(), 0);
    EXPECT_TRUE(rig.everythingReleased());
}

// A sparse music file of 4 GiB + 100 bytes plays on, not one block of its size modulo 2^32.
TEST(Playback, MusicFileBeyondFourGiBKeepsPlaying) {
    SoundRig rig;
    const auto path = rig.writeMusic({});
    // Extending the file leaves a hole that reads as zeros, so the test does not have to write 4
    // GiB.
    std::filesystem::resize_file(path, (uint64_t{1} << 32) + 100);
    rig.run([] { sound::startPlayback(); });
    rig.runFor(pc::nsPerSecond);
    EXPECT_FALSE(sound::playbackStopped);
    // One second holds 25 blocks of 40 ms, and the 26th has already been started.
    EXPECT_EQ(rig.t.machine.stats().audioBlocks, 26u) << "a 40 ms block after another";
    // The music would go on for days, so the test stops it itself.
    rig.run([] { sound::stopPlayback(); });
    EXPECT_TRUE(rig.everythingReleased());
}

TEST(Playback, DmaChannelSettingOnlyMasksThatChannelOnce) {
    SoundRig rig;
    config::settings.dmaChannel = 3;  // the card itself stays on channel 1
    rig.writeMusic(musicBytes(700));
    rig.t.traceOn();
    rig.run([] { sound::startPlayback(); });
    rig.runFor(200 * nsPerMs);
    ASSERT_TRUE(sound::playbackStopped);
    const std::vector<uint8_t> masks = writesTo(rig.t.trace, 0x0A);
    // 07h is channel 3 with the mask bit (4) set. It must be the first write and never come back:
    // the later ones, 05h and 01h, close and open channel 1, which carries the sound whatever the
    // setting says.
    EXPECT_EQ(std::count(masks.begin(), masks.end(), uint8_t{0x07}), 1);
    EXPECT_EQ(masks[0], 0x07);
    for (std::size_t i = 1; i < masks.size(); ++i) {
        EXPECT_TRUE(masks[i] == 0x05 || masks[i] == 0x01) << int{masks[i]};
    }
    EXPECT_EQ(rig.capture.played.size(), 700u);
}

TEST(FillBuffer, NeverWritesPastTheBuffer) {
    for (uint16_t bufferSize : {uint16_t{322}, uint16_t{3}, uint16_t{320}}) {
        SCOPED_TRACE(bufferSize);
        SoundRig rig;
        const std::vector<uint8_t> music = musicBytes(1000);
        rig.writeMusic(music);
        config::settings.bufferSize = bufferSize;
        // fillBuffer is called without startPlayback, so its preconditions are set up by hand: the
        // file open and positioned at the music, the buffer allocated, and musicRemaining true.
        rig.run([&] {
            platform::openByteFile(sound::playback.musicFile, config::settings.musicPath,
                                   platform::FileMode::readOnly);
            platform::seekByteFile(sound::playback.musicFile, sound::musicDataOffset);
            // Eight bytes more than the buffer size, filled with EEh, stand behind the buffer. A
            // write past its end would change one of them and lower the count below.
            sound::playback.sampleBuffer[0] = platform::heapAllocate(bufferSize + 8);
            uint8_t* bytes = platform::memoryAt(sound::playback.sampleBuffer[0]);
            std::fill(bytes, bytes + bufferSize + 8, uint8_t{0xEE});
            sound::playback.musicRemaining = true;
            // Buffers are numbered from 1 here, while the arrays start at 0: buffer 1 is
            // sampleBuffer[0] and bufferLength[0].
            sound::fillBuffer(1);
            EXPECT_EQ(sound::playback.bufferLength[0], bufferSize);
            EXPECT_TRUE(std::equal(bytes, bytes + bufferSize, music.begin()));
            EXPECT_EQ(std::count(bytes + bufferSize, bytes + bufferSize + 8, uint8_t{0xEE}), 8);
            platform::closeByteFile(sound::playback.musicFile);
        });
    }
}

TEST(StartPlayback, NothingToPlayStartsNothingAndGoesOnNormally) {
    struct Case {
        const char* name;
        std::size_t header;
        std::size_t music;
        uint16_t bufferSize;
    };
    // Three ways to have no block to play: no byte after the header, a file that ends inside it,
    // and music with a buffer that holds nothing.
    for (const Case& c :
         {Case{"header only", 47, 0, 320}, Case{"shorter than a header", 30, 0, 320},
          Case{"buffer size 0", 47, 500, 0}}) {
        SCOPED_TRACE(c.name);
        SoundRig rig;
        rig.writeMusic(musicBytes(c.music), c.header);
        config::settings.bufferSize = c.bufferSize;
        const platform::FarPtr before = rig.t.machine.bios().vector(0x0F);
        rig.t.traceOn();
        rig.run([] {
            sound::startPlayback();
            // Passing true says that the card answered, so the exit must find out by itself that
            // no playback is running and leave the ports alone.
            sound::stopMusicAtExit(true);
        });
        EXPECT_FALSE(sound::playbackStopped) << "no Sound Blaster Init Error! prompt";
        EXPECT_FALSE(sound::playback.running);
        EXPECT_TRUE(rig.t.trace.empty());
        EXPECT_EQ(rig.t.machine.bios().vector(0x0F).offset, before.offset);
        EXPECT_TRUE(rig.everythingReleased());
        EXPECT_EQ(rig.devices.output().blocks(), 0u);
    }
}

TEST(StartPlayback, MissingMusicFileIsReported) {
    // No writeMusic here, so the file does not exist. Unlike an empty file this counts as a
    // failure, and playbackStopped becomes true.
    SoundRig rig;
    rig.t.traceOn();
    rig.run([] { sound::startPlayback(); });
    EXPECT_EQ(rig.t.console.output, "Cannot find music file\n");
    EXPECT_TRUE(sound::playbackStopped);
    EXPECT_TRUE(rig.t.trace.empty());
    EXPECT_TRUE(rig.everythingReleased());
}

TEST(StartPlayback, ReadOnlyMusicFilePlays) {
    SoundRig rig;
    const auto path = rig.writeMusic(musicBytes(400));
    // With write permission gone, the file can be opened just for reading, so a start that asked
    // for more would report it as missing.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    rig.run([] { sound::startPlayback(); });
    EXPECT_EQ(rig.t.console.output, "");
    EXPECT_TRUE(sound::playback.running);
    rig.runFor(100 * nsPerMs);
    EXPECT_EQ(rig.capture.played.size(), 400u);
    EXPECT_TRUE(sound::playbackStopped);
}

TEST(StopPlayback, ExitWhileMusicPlaysHaltsTheTransferBeforeReleasing) {
    SoundRig rig;
    rig.writeMusic(musicBytes(1000));
    rig.run([] { sound::startPlayback(); });
    // 60 ms falls inside the second block, which runs from 40 to 80 ms.
    rig.runFor(60 * nsPerMs);
    rig.t.traceOn();
    rig.run([] { sound::stopMusicAtExit(true); });
    // The same sequence as at the last interrupt, but without the end-of-interrupt write, since no
    // interrupt is being served. The DSP is halted and the channel masked before the buffers are
    // given back; otherwise the card would go on reading memory that is no longer the music's.
    EXPECT_EQ(describe(rig.t.trace), Strings({"in 22C", "out 22C D3", "in 22C", "out 22C D0",
                                              "out 0A 05", "in 22E", "in 21", "out 21 B8"}));
    EXPECT_TRUE(sound::playbackStopped);
    EXPECT_TRUE(rig.everythingReleased());
    const uint64_t played = rig.devices.output().samplesPlayed();
    rig.t.trace.clear();
    // Long enough for the rest of the music to have played and raised its interrupts, had the
    // transfer not been halted.
    rig.runFor(pc::nsPerSecond);
    EXPECT_EQ(rig.devices.output().samplesPlayed(), played) << "nothing more is read";
    EXPECT_TRUE(rig.t.trace.empty()) << "no interrupt comes";
    rig.run([] { sound::stopMusicAtExit(true); });
    EXPECT_TRUE(rig.t.trace.empty()) << "and the exit does not stop again";
}

TEST(StopPlayback, RunsOnceWhenTheExitMeetsTheEndOfTheMusic) {
    {
        SoundRig rig;  // the music ended first
        rig.writeMusic(musicBytes(100));
        rig.run([] { sound::startPlayback(); });
        rig.runFor(20 * nsPerMs);
        ASSERT_TRUE(sound::playbackStopped);
        rig.t.traceOn();
        rig.run([] { sound::stopMusicAtExit(true); });
        EXPECT_TRUE(rig.t.trace.empty());
        EXPECT_TRUE(rig.everythingReleased());
    }
    {
        SoundRig rig;  // the last interrupt comes due while the exit is stopping
        rig.writeMusic(musicBytes(100));
        rig.t.traceOn();
        rig.run([] { sound::startPlayback(); });
        // 100 bytes are a single block, so the card's next event is its end, with the last
        // interrupt.
        const pc::TimeNs end = rig.devices.card()->nextEventTime();
        // Stops 500 ns short of that event. The port accesses of the stop take simulated time, so
        // the interrupt falls due in the middle of it.
        rig.runFor(end - rig.t.machine.now() - 500);
        rig.run([] { sound::stopMusicAtExit(true); });
        const Strings lines = describe(rig.t.trace);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "out 20 20"), lines.end())
            << "the interrupt came inside the stop";
        const std::vector<uint8_t> dsp = writesTo(rig.t.trace, 0x22C);
        // The interrupt handler and the exit both want to stop the playback, yet the speaker-off
        // command may go out just once.
        EXPECT_EQ(std::count(dsp.begin(), dsp.end(), uint8_t{0xD3}), 1);
        EXPECT_TRUE(sound::playbackStopped);
        EXPECT_TRUE(rig.everythingReleased());
    }
}

TEST(StopPlayback, RuntimeErrorWhileMusicPlaysLeavesTheCardQuiet) {
    SoundRig rig;
    rig.writeMusic(musicBytes(1000));
    rig.run([] { sound::startPlayback(); });
    // Armed after the start, so the read that fails is one made by the interrupt handler as it
    // refills a buffer.
    rig.t.machine.files().failNextRead();
    rig.t.traceOn();
    const auto status = rig.t.run(
        [&] { rig.t.machine.scheduler().waitUntil(rig.t.machine.now() + 100 * nsPerMs); });
    ASSERT_EQ(status, platform::errorDiskRead);
    EXPECT_NE(rig.t.console.output.find("Runtime error 100 at "), std::string::npos);
    const std::vector<uint8_t> dsp = writesTo(rig.t.trace, 0x22C);
    ASSERT_GE(dsp.size(), 2u);
    // Speaker off and then halt must be the last two commands, so no new block was started after
    // the error.
    EXPECT_EQ(dsp[dsp.size() - 2], 0xD3);
    EXPECT_EQ(dsp.back(), 0xD0);
    EXPECT_TRUE(rig.devices.dma().masked(1));
    EXPECT_FALSE(rig.devices.card()->speakerOn());
    EXPECT_EQ(rig.devices.pic().master().mask() & 0x80, 0x80);
    EXPECT_EQ(rig.t.machine.bios().vector(0x0F).segment, pc::biosSegment);
}

}  // namespace
