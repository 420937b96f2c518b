#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <thread>

#include "platform/host/audio/device_queue.h"
#include "platform/host/audio/sample_ring.h"
#include "platform/host/audio/wav_writer.h"
#include "tests/support/test_machine.h"
#ifdef TAEDQUEN_HAVE_SDL_AUDIO
#include "platform/host/audio/card_resampler.h"
#include "platform/host/audio/sdl_audio.h"
#include "platform/pc/sound_output.h"
#endif

namespace {

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t le32(const std::vector<uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(WavWriter, WritesTheCardsSamplesAtItsRateWithPausesAsSilence) {
    testing_support::ScratchFolder folder;
    const auto path = folder.path() / "out.wav";
    std::string whyNot;
    auto wav = host::WavWriter::create(path, whyNot);
    ASSERT_TRUE(wav) << whyNot;
    const std::vector<uint8_t> first{1, 2, 3};
    const std::vector<uint8_t> second{250, 251};
    wav->samples(first, 125 * pc::nsPerUs);
    wav->pause(5000, 125 * pc::nsPerUs);
    wav->samples(second, 125 * pc::nsPerUs);
    ASSERT_TRUE(wav->finish());
    const std::vector<uint8_t> bytes = readFile(path);
    ASSERT_EQ(bytes.size(), 44u + 5005u + 1u) << "an odd data chunk is padded";
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(bytes[20] | bytes[21] << 8, 1);  // PCM
    EXPECT_EQ(bytes[22] | bytes[23] << 8, 1);  // mono
    EXPECT_EQ(le32(bytes, 24), 8000u);         // rate
    EXPECT_EQ(bytes[34] | bytes[35] << 8, 8);  // bits
    EXPECT_EQ(le32(bytes, 40), 5005u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 44, bytes.begin() + 47), first);
    EXPECT_EQ(std::count(bytes.begin() + 47, bytes.begin() + 47 + 5000, uint8_t{0x80}), 5000);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 5047, bytes.begin() + 5049), second);
}

TEST(WavWriter, RateOfTheTimeConstantsPeriods) {
    EXPECT_EQ(host::rateOfPeriod(90 * pc::nsPerUs), 11111u);
    EXPECT_EQ(host::rateOfPeriod(45 * pc::nsPerUs), 22222u);
    EXPECT_EQ(host::rateOfPeriod(250 * pc::nsPerUs), 4000u);
}

TEST(WavWriter, UncreatableFileIsReported) {
    std::string whyNot;
    EXPECT_FALSE(host::WavWriter::create("/nonexistent-folder/out.wav", whyNot));
    EXPECT_NE(whyNot.find("/nonexistent-folder/out.wav"), std::string::npos);
}

TEST(SampleRing, KeepsOrderAcrossThreadsAndDropsWhatDoesNotFit) {
    host::SampleRing<int> ring(4);
    const int some[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ring.push(some, 6), 4u);
    int out[6] = {};
    EXPECT_EQ(ring.pop(out, 6), 4u);
    EXPECT_EQ(out[3], 4);

    host::SampleRing<int> shared(64);
    constexpr int total = 200000;
    std::thread producer([&] {
        for (int next = 0; next < total;) {
            next += static_cast<int>(shared.push(&next, 1));
        }
    });
    int expected = 0;
    bool inOrder = true;
    while (expected < total) {
        int value = 0;
        if (shared.pop(&value, 1) == 1) {
            inOrder = inOrder && value == expected;
            ++expected;
        }
    }
    producer.join();
    EXPECT_TRUE(inOrder);
}

// A device that takes frames more slowly or faster than the machine queues them: what it
// plays keeps its order, the queue stays near the prebuffer, and every frame left out or
// missing is counted.
struct QueueRun {
    std::size_t queued = 0;
    std::size_t played = 0;  // sound frames the device played
    std::size_t silent = 0;  // silent frames it played
    bool inOrder = true;
    std::size_t highestLevel = 0;
};

QueueRun runQueue(host::DeviceQueue& queue, std::size_t queuePerStep, std::size_t takePerStep,
                  int steps) {
    QueueRun run;
    int16_t next = 1;
    int16_t lastPlayed = 0;
    std::vector<int16_t> in(queuePerStep);
    std::vector<int16_t> out(takePerStep);
    queue.setSoundComing(true);
    for (int step = 0; step < steps; ++step) {
        for (int16_t& frame : in) {
            frame = next;
            next = static_cast<int16_t>(next % 30000 + 1);
        }
        queue.queue(in.data(), in.size());
        run.queued += in.size();
        run.highestLevel = std::max(run.highestLevel, queue.level());
        queue.take(out.data(), out.size());
        for (int16_t frame : out) {
            if (frame == 0) {
                ++run.silent;
                continue;
            }
            run.inOrder = run.inOrder && (frame > lastPlayed || lastPlayed == 30000);
            lastPlayed = frame;
            ++run.played;
        }
    }
    return run;
}

TEST(DeviceQueue, SlowDeviceStaysInStepByDroppingCountedFrames) {
    host::DeviceQueue queue(2000, 100, 50);
    const QueueRun run = runQueue(queue, 10, 9, 2000);
    EXPECT_TRUE(run.inOrder);
    EXPECT_LE(run.highestLevel, 100u + 50u + 10u) << "the sound trails by at most the slack";
    const uint64_t dropped = queue.takeDroppedFrames();
    EXPECT_GT(dropped, 0u);
    EXPECT_EQ(run.played + queue.level() + dropped, run.queued) << "nothing lost uncounted";
    const uint64_t stretches = queue.takeDropStretches();
    EXPECT_GT(stretches, 0u);
    EXPECT_LT(stretches, dropped / 50) << "each jump ahead leaves out a stretch at once";
    EXPECT_EQ(queue.takeUnderruns(), 0u);
    EXPECT_EQ(queue.takeShortFrames(), 0u);
}

TEST(DeviceQueue, SoundHandedOverBeforeItIsDueWaitsAndOnlyTheRingBoundsIt) {
    host::DeviceQueue queue(1000, 100, 50);
    std::vector<int16_t> frames(100, 1);
    // Each hand-over ends 100 frames further ahead of a clock that stands still.
    for (std::size_t ahead = 100; ahead <= 900; ahead += 100) {
        queue.queue(frames.data(), frames.size(), ahead);
    }
    EXPECT_EQ(queue.level(), 900u);
    EXPECT_EQ(queue.takeDroppedFrames(), 0u);
    queue.queue(frames.data(), frames.size(), 2000);
    queue.queue(frames.data(), frames.size(), 2000);
    EXPECT_EQ(queue.level(), 1000u);
    EXPECT_EQ(queue.takeDroppedFrames(), 100u) << "what the ring cannot hold";
    EXPECT_EQ(queue.takeDropStretches(), 1u);
}

TEST(DeviceQueue, FastDeviceCountsEverySilentFrameWhileSoundIsDue) {
    host::DeviceQueue queue(2000, 100, 50);
    const QueueRun run = runQueue(queue, 9, 10, 2000);
    EXPECT_TRUE(run.inOrder);
    EXPECT_EQ(queue.takeDroppedFrames(), 0u);
    EXPECT_GT(queue.takeUnderruns(), 0u);
    const std::size_t primingSteps = 11;  // at 9 frames a step the 12th fills the prebuffer
    EXPECT_EQ(queue.takeShortFrames(), run.silent - primingSteps * 10) << "all but the first prime";
    EXPECT_EQ(run.played + queue.level(), run.queued);

    // The end of the sound plays out what is queued and is no underrun.
    queue.setSoundComing(false);
    std::vector<int16_t> out(1000);
    queue.take(out.data(), out.size());
    EXPECT_EQ(queue.level(), 0u);
    EXPECT_EQ(queue.takeUnderruns(), 0u);
    EXPECT_EQ(queue.takeShortFrames(), 0u);
}

#ifdef TAEDQUEN_HAVE_SDL_AUDIO
// Power of frequency hz in samples at rateHz (Goertzel).
double power(const std::vector<int16_t>& samples, double hz, double rateHz) {
    const double w = 2 * std::numbers::pi * hz / rateHz;
    double s1 = 0;
    double s2 = 0;
    for (int16_t x : samples) {
        const double s0 = x + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
}

TEST(CardResampler, WidensAndFiltersTheImagesOfTheCardsRate) {
    host::CardResampler resampler(48000);
    std::vector<uint8_t> tone(8000);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<uint8_t>(std::lround(
            128 + 100 * std::sin(2 * std::numbers::pi * 1000.0 * static_cast<double>(i) / 8000.0)));
    }
    std::vector<int16_t> out;
    for (std::size_t at = 0; at < tone.size(); at += 320) {  // in blocks, as the card plays
        resampler.convert(std::span(tone).subspan(at, 320), 125 * pc::nsPerUs, out);
    }
    resampler.drain(out);
    EXPECT_NEAR(static_cast<double>(out.size()), 48000.0, 48.0);
    const std::vector<int16_t> middle(out.begin() + 4800, out.begin() + 43200);
    const double tonePower = power(middle, 1000, 48000);
    for (double image : {7000.0, 9000.0, 15000.0, 17000.0}) {
        const double db = 10 * std::log10(power(middle, image, 48000) / tonePower);
        EXPECT_LT(db, -60.0) << image << " Hz";
    }
    int16_t peak = 0;
    for (int16_t x : middle) {
        peak = std::max<int16_t>(peak, x);
    }
    EXPECT_NEAR(peak, 100 * 256, 400) << "8-bit steps become 16-bit ones";

    std::vector<int16_t> quiet;
    resampler.convert(std::vector<uint8_t>(800, 0x80), 125 * pc::nsPerUs, quiet);
    resampler.drain(quiet);
    EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](int16_t x) { return x == 0; }));
}

// SDL's disk driver plays into a file, in real time: what the device played is read back.
class DiskAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        std::string whyNot;
        audio = host::SdlAudio::open(output, whyNot);
        ASSERT_TRUE(audio) << whyNot;
        rateHz = audio->deviceRateHz();
    }
    void TearDown() override {
        audio.reset();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }

    // ms of a steady level on the card's timeline at 8000 Hz, handed over in chunks.
    void play(int ms, int chunks = 1) {
        const int count = ms * 8;
        if (!output.active(tm.machine.now())) {
            output.beginBlock(tm.machine.now(), period);
        }
        for (int chunk = 0; chunk < chunks; ++chunk) {
            for (int i = chunk * count / chunks; i < (chunk + 1) * count / chunks; ++i) {
                output.play(next, 0xC0);
                next += period;
            }
            output.flush();
        }
        audio->service(tm.machine);
    }
    // The card's block ends and its latency passes: no more sound is on its way.
    void endSound() {
        output.endBlock();
        tm.machine.scheduler().waitUntil(next + output.latency() + pc::nsPerMs);
        audio->service(tm.machine);
    }
    std::vector<int16_t> played() const {
        const std::vector<uint8_t> bytes = readFile(file);
        std::vector<int16_t> frames(bytes.size() / 2);
        if (!frames.empty()) {
            std::memcpy(frames.data(), bytes.data(), frames.size() * 2);
        }
        return frames;
    }
    static std::size_t sounding(const std::vector<int16_t>& frames) {
        return static_cast<std::size_t>(std::count_if(
            frames.begin(), frames.end(), [](int16_t x) { return std::abs(x) > 1000; }));
    }
    // Services the output (as the machine does) until done holds, for at most 10 s.
    bool waitFor(const std::function<bool()>& done) {
        for (int ms = 0; ms < 10'000; ms += 5) {
            audio->service(tm.machine);
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Waits until the device has played silence for a while after some sound.
    void waitForTheEnd() {
        std::size_t last = 0;
        int still = 0;
        ASSERT_TRUE(waitFor([&] {
            const std::size_t now = sounding(played());
            still = now > 0 && now == last ? still + 1 : 0;
            last = now;
            return still >= 40;
        }));
    }

    static constexpr pc::TimeNs period = 125 * pc::nsPerUs;
    testing_support::TestMachine tm;
    testing_support::ScratchFolder folder;
    const std::filesystem::path file = folder.path() / "device.raw";
    pc::SoundOutput output;
    std::unique_ptr<host::SdlAudio> audio;
    int rateHz = 0;
    pc::TimeNs next = 0;
};

TEST_F(DiskAudioTest, StartsOnlyOnAPrebufferThenCountsTheUnderrun) {
    play(100);  // less than the 150 ms prebuffer
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<int16_t> before = played();
    EXPECT_GT(before.size(), 0u) << "the device plays silence meanwhile";
    EXPECT_EQ(sounding(before), 0u);
    play(100);
    ASSERT_TRUE(waitFor([&] { return sounding(played()) > 0; }));
    // The sound runs out while the card is still expected to go on: one gap.
    ASSERT_TRUE(waitFor([&] { return audio->deviceStats().gaps > 0; }));
    waitForTheEnd();
    EXPECT_EQ(audio->deviceStats().gaps, 1u);
    const std::vector<int16_t> after = played();
    EXPECT_EQ(sounding(std::vector<int16_t>(after.begin(), after.begin() + before.size())), 0u);
    EXPECT_NEAR(static_cast<double>(sounding(after)), 0.2 * rateHz, 0.01 * rateHz);
}

TEST_F(DiskAudioTest, AtTheEndTheRestPlaysWithoutAPrebufferAndWithoutAGap) {
    play(50);
    endSound();
    waitForTheEnd();
    EXPECT_NEAR(static_cast<double>(sounding(played())), 0.05 * rateHz, 0.005 * rateHz);
    EXPECT_EQ(audio->deviceStats().gaps, 0u);
}

// Sound handed over far ahead of the device plays a little faster, to bring the buffer back
// toward the prebuffer, by at most 0.5 %.
TEST_F(DiskAudioTest, SoundFarAheadOfTheDevicePlaysSlightlyFaster) {
    play(1000, 400);
    endSound();
    waitForTheEnd();
    const auto frames = static_cast<double>(sounding(played()));
    EXPECT_LT(frames, 0.9995 * rateHz);
    EXPECT_GT(frames, 0.994 * rateHz);
}

// The emulator's pause holds the device with the sound it has (nothing lost, no gap);
// fast-forward mutes what the card plays meanwhile, and the sound after it primes anew.
TEST_F(DiskAudioTest, APauseHoldsTheSoundAndFastForwardMutesItWithoutAGap) {
    tm.machine.addFrontend(audio.get());
    play(400);
    ASSERT_TRUE(waitFor([&] { return sounding(played()) > 0; }));
    tm.machine.setRunMode(pc::RunMode::paused);
    const std::size_t atPause = sounding(played());
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // more than is buffered
    const std::size_t inPause = sounding(played()) - atPause;
    tm.machine.setRunMode(pc::RunMode::normal);
    tm.machine.setRunMode(pc::RunMode::fastForward);
    play(1000);
    waitForTheEnd();
    tm.machine.setRunMode(pc::RunMode::normal);
    play(200);
    endSound();
    waitForTheEnd();
    EXPECT_LT(static_cast<double>(inPause), 0.02 * rateHz) << "at most the device's own buffer";
    // The 400 ms before and the 200 ms after; not the second the card played muted.
    EXPECT_NEAR(static_cast<double>(sounding(played())), 0.6 * rateHz, 0.02 * rateHz);
    EXPECT_EQ(audio->deviceStats().gaps, 0u);
}

TEST_F(DiskAudioTest, SoundBeyondTheRingIsCountedAsAGap) {
    play(3000);  // the ring holds 2 s
    endSound();
    waitForTheEnd();
    EXPECT_NEAR(static_cast<double>(sounding(played())), 2.0 * rateHz, 0.01 * rateHz);
    EXPECT_EQ(audio->deviceStats().gaps, 1u);
}
#endif

}  // namespace
