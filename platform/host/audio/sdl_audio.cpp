#include "platform/host/audio/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/host/audio/card_resampler.h"
#include "platform/host/audio/device_queue.h"

namespace host {

namespace {

// libasound writes its own lines on stderr while SDL tries its devices (eight of them on a
// machine without a sound card), before SDL's single reason reaches the launcher's note.
// SDL loads the library itself; loaded first, it keeps the silent handler set here.
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetErrorHandler = int (*)(ErrorHandler);
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr) {
        return;  // no ALSA: SDL uses another backend, or none
    }
    if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(&silentAlsaError);
    }
}

constexpr int wantedRateHz = 48000;
// 10 ms at 48 kHz: even SDL's dummy and disk drivers, which sleep whole milliseconds per
// buffer, then keep real time.
constexpr Uint16 deviceBufferFrames = 480;
constexpr pc::TimeNs ringNs = 2 * pc::nsPerSecond;
// How far the queue may run above the prebuffer before sound is left out to stay in step:
// more than the timeline's latency, by which the card's sound may come in one burst.
constexpr pc::TimeNs slackNs = 150 * pc::nsPerMs;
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
        queue = std::make_unique<DeviceQueue>(
            framesOf(ringNs, rateHz), framesOf(prebufferNs, rateHz), framesOf(slackNs, rateHz));
        averageLevel = static_cast<double>(queue->targetFrames());
    }

    // SDL's audio thread.
    static void callback(void* self, Uint8* stream, int lengthBytes) {
        static_cast<Impl*>(self)->queue->take(
            reinterpret_cast<int16_t*>(stream),
            static_cast<std::size_t>(lengthBytes) / sizeof(int16_t));
    }

    // What the converter still holds, dropped; the device primes anew.
    void dropConverted() {
        converted.clear();
        resampler->drain(converted);
        converted.clear();
        averageLevel = static_cast<double>(queue->targetFrames());
    }

    // How far the timeline's end lies ahead of the machine's clock, in device frames.
    std::size_t aheadFrames() const {
        if (clock == nullptr) {
            return queue->capacityFrames();
        }
        const pc::TimeNs aheadNs =
            std::clamp<pc::TimeNs>(output.endTime() - clock->now(), 0, ringNs);
        return framesOf(aheadNs, resampler->outputRateHz());
    }

    pc::SoundOutput& output;
    const pc::Clock* clock = nullptr;
    SDL_AudioDeviceID device = 0;
    std::unique_ptr<CardResampler> resampler;
    std::unique_ptr<DeviceQueue> queue;
    std::vector<int16_t> converted;
    double averageLevel = 0;
    bool muted = false;
    AudioDeviceStats stats{.countsFrames = true};
};

std::unique_ptr<SdlAudio> SdlAudio::open(pc::SoundOutput& output, std::string& whyNot,
                                         const pc::Clock* machineClock) {
    quietAlsa();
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
    impl->clock = machineClock;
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
        s.dropConverted();
        s.muted = muted;
    }
    s.queue->setSoundComing(!muted && s.output.active(machine.now()));
}

void SdlAudio::momentReached(pc::Machine& machine) {
    impl_->dropConverted();
    runChanged(machine);
}

int SdlAudio::deviceRateHz() const {
    return impl_->resampler->outputRateHz();
}

void SdlAudio::samples(std::span<const uint8_t> data, pc::TimeNs periodNs) {
    Impl& s = *impl_;
    if (s.muted) {
        return;
    }
    const auto level = static_cast<double>(s.queue->level());
    const auto target = static_cast<double>(s.queue->targetFrames());
    s.averageLevel += levelSmoothing * (level - s.averageLevel);
    const double error = std::clamp((target - s.averageLevel) / target, -1.0, 1.0);
    s.resampler->setDriftCorrection(1.0 + maxDriftCorrection * error);
    s.converted.clear();
    s.resampler->convert(data, periodNs, s.converted);
    s.queue->queue(s.converted.data(), s.converted.size(), s.aheadFrames());
}

void SdlAudio::service(pc::Machine& machine) {
    Impl& s = *impl_;
    // While a rewind shows the past the card makes no sound: the device plays out its queue.
    const bool active = s.output.active(machine.now()) && !machine.moments().seeking();
    if (!active) {
        // After a silence the device primes again; the average starts from the target.
        s.averageLevel = static_cast<double>(s.queue->targetFrames());
        s.converted.clear();
        s.resampler->drain(s.converted);
        s.queue->queue(s.converted.data(), s.converted.size(), s.aheadFrames());
    }
    // Muted, the device runs out of sound on purpose: no gap is counted.
    s.queue->setSoundComing(active && !s.muted);
    s.stats.gaps += s.queue->takeUnderruns() + s.queue->takeDropStretches();
    s.stats.droppedFrames += s.queue->takeDroppedFrames();
    s.stats.shortFrames += s.queue->takeShortFrames();
}

const AudioDeviceStats& SdlAudio::deviceStats() const {
    return impl_->stats;
}

}  // namespace host
