// Moments on a 10-minute flight (the title sequence, then 42,000 frames steered by a key
// every 2 s on average), kept as a window keeps it (keyframes each second, 32 MiB):
//   reachMoment      reaching a moment anywhere in the run, from where the last seek
//                    left it: each seek timed from the request to the moment shown; the
//                    counters are the median and the worst over all the seeks, and apart
//                    for the title sequence's moments (reached by running from the start)
//   keyframeMemory   the keyframes' memory for the whole flight, their count and the
//                    seconds of machine time they reach back
//   rewindPictures   a rewind held for 10 s of the flight (5 s of host time at its speed):
//                    pictures shown per host second and the longest wait between two
//                    (a display refresh is 16.7 ms at 60 Hz)
//   savedMoment      the size of a saved moment of the flight's end
// The flight runs on a thread of its own; the benchmark's thread asks for each seek and
// waits until the run has reached it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "platform/host/moment_digest.h"
#include "tools/rig/demo_rig.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint64_t flightFrames = 42'000;  // 10 minutes at 70 frames a second

std::vector<host::ScriptedKey> flightKeys() {
    std::string script = "t1000:Space,t1000:Space";
    std::mt19937 random(7);
    const char* keys[] = {"Up", "Down", "Left", "Right", "Z", "X", "KP+", "KP-"};
    for (uint64_t frame = 100; frame < flightFrames; frame += 70 + random() % 140) {
        script += ",f" + std::to_string(frame) + ":" + keys[random() % 8];
    }
    return host::parseKeyScript(script).keys;
}

// The flight, and the seeks the benchmark's thread asks of it once it has flown.
class Flight {
  public:
    Flight() {
        thread_ = std::thread([this] { fly(); });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return flown_; });
    }
    ~Flight() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    // Seeks to moment and waits until the run is there; gives the seconds it took.
    double reach(pc::Moment moment) {
        std::unique_lock lock(mutex_);
        asked_ = moment;
        arrived_ = false;
        const auto start = Clock::now();
        changed_.notify_all();
        changed_.wait(lock, [this] { return arrived_; });
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    // Until the run has come to a moment (after a rewind).
    void waitForArrival() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return arrived_; });
    }
    // Runs on the flight's thread, at its service point, while the benchmark waits.
    template <typename Work>
    auto onFlight(Work work) {
        std::unique_lock lock(mutex_);
        std::optional<decltype(work(std::declval<rig::DemoRun&>()))> result;
        work_ = [&](rig::DemoRun& run) { result = work(run); };
        arrived_ = false;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !work_; });
        return *result;
    }

  private:
    // Between seeks the run stands at a service point, waiting for the next request.
    class Director : public pc::Frontend {
      public:
        explicit Director(Flight& flight) : flight_(flight) {}
        void service(pc::Machine& machine) override {
            // A rewind's pictures are shown at service points of its own.
            if (!machine.moments().rewinding()) {
                flight_.standBy(machine);
            }
        }
        void momentReached(pc::Machine&) override {
            std::lock_guard lock(flight_.mutex_);
            flight_.arrived_ = true;
            flight_.changed_.notify_all();
        }

      private:
        Flight& flight_;
    };

    void fly() {
        rig::DemoSetup setup;
        setup.keys = flightKeys();
        run_.emplace(setup);
        Director director(*this);
        run_->atFrame(flightFrames, [&](pc::Machine& machine) {
            machine.addFrontend(&director);
            std::lock_guard lock(mutex_);
            flown_ = true;
            changed_.notify_all();
        });
        run_->run();
    }

    void standBy(pc::Machine& machine) {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return quit_ || asked_ || work_; });
            if (quit_) {
                lock.unlock();
                machine.requestBreak();
                return;
            }
            if (work_) {
                work_(*run_);
                work_ = nullptr;
                changed_.notify_all();
                // Work that set the run going (a rewind) lets it go.
                if (machine.moments().seeking()) {
                    return;
                }
                continue;
            }
            const pc::Moment moment = *asked_;
            asked_.reset();
            lock.unlock();
            machine.moments().reach(moment);
            return;
        }
    }

    std::thread thread_;
    std::optional<rig::DemoRun> run_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool flown_ = false;
    bool quit_ = false;
    bool arrived_ = false;
    std::optional<pc::Moment> asked_;
    std::function<void(rig::DemoRun&)> work_;
};

Flight& flight() {
    static Flight flown;
    return flown;
}

// Each iteration a run of seeks; the counters are over every seek of every iteration.
void reachMoment(benchmark::State& state) {
    Flight& f = flight();
    std::mt19937 random(11);
    std::vector<double> scene;
    std::vector<double> titles;
    for (auto _ : state) {
        double total = 0;
        for (int i = 0; i < 50; ++i) {
            // Mostly the scene's frames; one in ten a machine time in the title sequence.
            const bool inTitles = random() % 10 == 0;
            const pc::Moment moment =
                inTitles
                    ? pc::Moment::at({static_cast<pc::TimeNs>(random() % 58'000) * pc::nsPerMs, 0})
                    : pc::Moment::afterFrame(1 + random() % (flightFrames - 1));
            const double seconds = f.reach(moment);
            (inTitles ? titles : scene).push_back(seconds * 1e3);
            total += seconds;
        }
        state.SetIterationTime(total / 50);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    };
    const auto worst = [](const std::vector<double>& v) {
        return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    };
    std::vector<double> all = scene;
    all.insert(all.end(), titles.begin(), titles.end());
    state.counters["medianMs"] = median(all);
    state.counters["worstMs"] = worst(all);
    state.counters["sceneWorstMs"] = worst(scene);
    state.counters["titlesMedianMs"] = median(titles);
    state.counters["titlesWorstMs"] = worst(titles);
    state.counters["seeks"] = static_cast<double>(all.size());
}
BENCHMARK(reachMoment)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

void keyframeMemory(benchmark::State& state) {
    Flight& f = flight();
    struct Kept {
        int count = 0;
        std::size_t bytes = 0;
        std::size_t baseBytes = 0;
        double secondsBack = 0;
    };
    Kept kept;
    for (auto _ : state) {
        kept = f.onFlight([](rig::DemoRun& run) {
            const pc::Keyframes& k = run.machine().moments().keyframes();
            const double reach =
                static_cast<double>(k.place(k.count() - 1).timeNs - k.place(0).timeNs) /
                pc::nsPerSecond;
            return Kept{k.count(), k.bytes(), k.baseBytes(), reach};
        });
    }
    state.counters["keyframes"] = kept.count;
    state.counters["MiB"] = static_cast<double>(kept.bytes) / (1 << 20);
    state.counters["baseMiB"] = static_cast<double>(kept.baseBytes) / (1 << 20);
    state.counters["KiBPerKeyframe"] =
        static_cast<double>(kept.bytes - kept.baseBytes) / 1024.0 / std::max(1, kept.count);
    state.counters["secondsBack"] = kept.secondsBack;
}
BENCHMARK(keyframeMemory)->Iterations(1);

void savedMoment(benchmark::State& state) {
    Flight& f = flight();
    std::size_t bytes = 0;
    std::size_t keys = 0;
    f.reach(pc::Moment::afterFrame(flightFrames));
    for (auto _ : state) {
        std::tie(bytes, keys) = f.onFlight([](rig::DemoRun& run) {
            std::string why;
            const pc::Machine& machine = run.machine();
            const auto saved = host::savedMomentOf(machine, pc::Moment::afterFrame(flightFrames),
                                                   pc::SoundCardConfig{}, why);
            return std::pair{host::momentText(*saved).size(), saved->inputs.size()};
        });
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["keys"] = static_cast<double>(keys);
}
BENCHMARK(savedMoment)->Iterations(1);

// A pacer on the host's clock that shows a rewind's pictures as fast as they change, counting
// them and the longest wait between two.
class RewindWatch : public pc::Pacer {
  public:
    pc::TimeNs pace(pc::Machine&, pc::TimeNs, pc::TimeNs target, bool) override { return target; }
    void whilePaused(pc::Machine&) override {}
    pc::TimeNs hostNowNs() const override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
            .count();
    }
    void whileShowing(pc::Machine& machine) override {
        const uint64_t number = machine.display().pictureNumber();
        const pc::TimeNs now = hostNowNs();
        if (number != lastPicture_) {
            if (lastPicture_ != 0) {
                longestWaitNs = std::max(longestWaitNs, now - lastShownNs_);
                ++pictures;
            } else {
                firstNs = now;
            }
            lastPicture_ = number;
            lastShownNs_ = now;
        }
        if (now - firstNs >= holdNs && firstNs > 0) {
            machine.moments().endRewind();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    pc::TimeNs holdNs = 5 * pc::nsPerSecond;
    pc::TimeNs firstNs = 0;
    pc::TimeNs longestWaitNs = 0;
    uint64_t pictures = 0;

  private:
    uint64_t lastPicture_ = 0;
    pc::TimeNs lastShownNs_ = 0;
};

void rewindPictures(benchmark::State& state) {
    Flight& f = flight();
    RewindWatch watch;
    f.reach(pc::Moment::afterFrame(flightFrames));
    for (auto _ : state) {
        f.onFlight([&](rig::DemoRun& run) {
            run.machine().display().watch(run.machine().now());
            run.machine().setPacer(&watch);
            return run.machine().moments().startRewind().empty();
        });
        f.waitForArrival();
        // Back at the flight's end afterwards.
        f.reach(pc::Moment::afterFrame(flightFrames));
    }
    const double seconds = static_cast<double>(watch.holdNs) / pc::nsPerSecond;
    state.counters["picturesPerSecond"] = static_cast<double>(watch.pictures) / seconds;
    state.counters["longestWaitMs"] = static_cast<double>(watch.longestWaitNs) / pc::nsPerMs;
}
BENCHMARK(rewindPictures)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
