#include "platform/host/audio/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "platform/host/audio/card_resampler.h"
#include "platform/host/audio/sample_ring.h"

namespace host {

namespace {

constexpr int wantedRateHz = 48000;
// 10 ms at 48 kHz: even SDL's dummy and disk drivers, which sleep whole milliseconds per
// buffer, then keep real time.
constexpr Uint16 deviceBufferFrames = 480;
constexpr pc::TimeNs ringNs = 2 * pc::nsPerSecond;
// The most the output may run fast or slow to keep the buffered sound near the prebuffer
// when the device's clock drifts against the machine's: 0.5 % is below 9 cents of pitch.
constexpr double maxDriftCorrection = 0.005;
// How quickly the averaged buffer level follows the level at each hand-over (a few ms
// apart): slowly, so that the hand-overs' burstiness does not move the pitch.
constexpr double levelSmoothing = 0.005;

std::size_t framesOf(pc::TimeNs ns, int rateHz) {
    return static_cast<std::size_t>(ns * rateHz / pc::nsPerSecond);
}

}  // namespace

struct SdlAudio::Impl {
    explicit Impl(pc::SoundOutput& o) : output(o) {}

    // Once the device's rate is known, before the device is unpaused.
    void prepare(int rateHz) {
        resampler = std::make_unique<CardResampler>(rateHz);
        ring = std::make_unique<SampleRing<int16_t>>(framesOf(ringNs, rateHz));
        prebufferFrames = framesOf(prebufferNs, rateHz);
        averageLevel = static_cast<double>(prebufferFrames);
    }

    // SDL's audio thread.
    static void callback(void* self, Uint8* stream, int lengthBytes) {
        static_cast<Impl*>(self)->fill(reinterpret_cast<int16_t*>(stream),
                                       static_cast<std::size_t>(lengthBytes) / sizeof(int16_t));
    }

    void fill(int16_t* out, std::size_t frames) {
        const bool soundComing = !draining.load(std::memory_order_acquire);
        if (!playing) {
            const std::size_t level = ring->size();
            playing = level >= prebufferFrames || (!soundComing && level > 0);
        }
        const std::size_t got = playing ? ring->pop(out, frames) : 0;
        if (got < frames) {
            std::fill(out + got, out + frames, int16_t{0});
            if (playing) {
                playing = false;
                if (soundComing) {
                    underruns.fetch_add(1, std::memory_order_relaxed);
                }
            }
        }
    }

    // The machine's thread: what does not fit the ring is lost, and a stretch of such
    // losses counts as one gap.
    void handOver() {
        const bool lost = ring->push(converted.data(), converted.size()) < converted.size();
        overruns += lost && !losing ? 1 : 0;
        losing = lost;
    }

    pc::SoundOutput& output;
    SDL_AudioDeviceID device = 0;
    std::unique_ptr<CardResampler> resampler;
    std::unique_ptr<SampleRing<int16_t>> ring;
    std::size_t prebufferFrames = 0;
    std::vector<int16_t> converted;
    double averageLevel = 0;
    std::atomic<bool> draining{true};
    std::atomic<uint64_t> underruns{0};
    uint64_t overruns = 0;
    bool losing = false;
    bool playing = false;  // the audio thread's own
    bool muted = false;
};

std::unique_ptr<SdlAudio> SdlAudio::open(pc::SoundOutput& output, std::string& whyNot) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        whyNot = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = wantedRateHz;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = deviceBufferFrames;
    want.callback = &Impl::callback;
    auto impl = std::make_unique<Impl>(output);
    want.userdata = impl.get();
    SDL_AudioSpec have{};
    // The device opens paused: the callback does not run before prepare.
    impl->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (impl->device == 0) {
        whyNot = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    impl->prepare(have.freq);
    std::unique_ptr<SdlAudio> audio(new SdlAudio(std::move(impl)));
    output.addListener(audio.get());
    SDL_PauseAudioDevice(audio->impl_->device, 0);
    return audio;
}

SdlAudio::SdlAudio(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlAudio::~SdlAudio() {
    impl_->output.removeListener(this);
    SDL_CloseAudioDevice(impl_->device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::runChanged(pc::Machine& machine) {
    Impl& s = *impl_;
    const pc::RunMode mode = machine.runMode();
    SDL_PauseAudioDevice(s.device, mode == pc::RunMode::paused ? 1 : 0);
    const bool muted = mode == pc::RunMode::fastForward;
    if (muted != s.muted) {
        // What the converter still holds belongs to another time: it is dropped, and the
        // device primes anew from the sound at the machine's speed.
        s.converted.clear();
        s.resampler->drain(s.converted);
        s.converted.clear();
        s.averageLevel = static_cast<double>(s.prebufferFrames);
        s.muted = muted;
    }
    s.draining.store(muted || !s.output.active(machine.now()), std::memory_order_release);
}

int SdlAudio::deviceRateHz() const {
    return impl_->resampler->outputRateHz();
}

void SdlAudio::samples(std::span<const uint8_t> data, pc::TimeNs periodNs) {
    Impl& s = *impl_;
    if (s.muted) {
        return;
    }
    const auto level = static_cast<double>(s.ring->size());
    const auto target = static_cast<double>(s.prebufferFrames);
    s.averageLevel += levelSmoothing * (level - s.averageLevel);
    const double error = std::clamp((target - s.averageLevel) / target, -1.0, 1.0);
    s.resampler->setDriftCorrection(1.0 + maxDriftCorrection * error);
    s.converted.clear();
    s.resampler->convert(data, periodNs, s.converted);
    s.handOver();
}

void SdlAudio::service(pc::Machine& machine) {
    Impl& s = *impl_;
    const bool active = s.output.active(machine.now());
    if (!active) {
        // After a silence the device primes again; the average starts from the target.
        s.averageLevel = static_cast<double>(s.prebufferFrames);
        s.converted.clear();
        s.resampler->drain(s.converted);
        s.handOver();
    }
    // Muted, the device runs out of sound on purpose: no gap is counted.
    s.draining.store(!active || s.muted, std::memory_order_release);
    machine.stats().audioGaps += s.underruns.exchange(0, std::memory_order_relaxed) + s.overruns;
    s.overruns = 0;
}

}  // namespace host
