// A run paced live and its inputs replayed headless are one run: machine time moves only by
// the machine's own rules, and the pacer (here on a host clock of the test's own, whose
// sleeps wake late and which stalls when told) only decides when, in host time, each step
// of a wait is taken. The whole demo runs in the test's process, watched frame by frame and
// sample by sample.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/program.h"
#include "platform/host/control_keys.h"
#include "platform/host/host_pacer.h"
#include "platform/host/key_recorder.h"
#include "platform/host/key_script.h"
#include "platform/host/scripted_input.h"
#include "platform/pc/sound_devices.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::ScratchFolder;

// The test's host clock: a sleep passes what it was asked and up to 3 ms more, as a sleep
// that wakes late; a stall passes what it is told.
struct TestHost {
    static inline pc::TimeNs nowNs = 0;
    static inline uint64_t noise = 1;
    static pc::TimeNs now() noexcept { return nowNs; }
    static void sleep(pc::TimeNs ns) {
        noise = noise * 6364136223846793005u + 1442695040888963407u;
        nowNs += ns + static_cast<pc::TimeNs>((noise >> 33) % (3 * pc::nsPerMs));
    }
};

// What a run gives: each frame's picture (video memory after its copy), the card's output,
// the keys the machine took as the key recording writes them, and where the run ended.
struct Observed {
    std::vector<uint64_t> frames;
    std::vector<uint8_t> samples;
    std::string keys;
    pc::TimeNs endNs = 0;
    int status = -1;
    std::vector<std::string> notes;  // the host's notes (not part of the run)
};

class Observer : public pc::Frontend, public pc::SoundListener {
  public:
    explicit Observer(Observed& observed) : observed_(observed) {}
    void frameCopied(pc::Machine& machine, uint64_t) override {
        const uint8_t* video = machine.memory().at(pc::videoMemoryPhysical);
        uint64_t hash = 1469598103934665603u;
        for (std::size_t i = 0; i < 64000; ++i) {
            hash = (hash ^ video[i]) * 1099511628211u;
        }
        observed_.frames.push_back(hash);
    }
    void samples(std::span<const uint8_t> data, pc::TimeNs) override {
        observed_.samples.insert(observed_.samples.end(), data.begin(), data.end());
    }
    void pause(uint64_t count, pc::TimeNs) override {
        observed_.samples.insert(observed_.samples.end(), count, 0x80);
    }

  private:
    Observed& observed_;
};

// A person at a live frontend, or the frontend's own stalls: each step acts at a service
// point once its condition holds and its host delay since the step before has passed.
class HostSide : public pc::Frontend {
  public:
    struct Step {
        pc::TimeNs afterNs;
        std::function<bool(pc::Machine&)> ready;
        std::function<void(pc::Machine&)> act;
    };
    explicit HostSide(std::vector<Step> steps) : steps_(std::move(steps)) {}
    void service(pc::Machine& machine) override {
        while (next_ < steps_.size() && TestHost::nowNs - lastNs_ >= steps_[next_].afterNs &&
               steps_[next_].ready(machine)) {
            steps_[next_++].act(machine);
            lastNs_ = TestHost::nowNs;
        }
        keys.service(machine);
    }
    pc::TimeNs nextEventTime(const pc::Machine&) const override { return keys.nextEventTime(); }
    bool takesKeys() const override { return next_ < steps_.size(); }
    bool done() const { return next_ == steps_.size(); }
    host::ControlKeys keys;  // a keyboard whose held keys repeat

  private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    pc::TimeNs lastNs_ = 0;
};

// The demo from its start until its key script ends it, paced by pacer (none: headless),
// with the host side's steps; its keys recorded into record.
Observed runDemo(const std::string& keyScript, pc::Pacer* pacer, HostSide& hostSide,
                 const std::filesystem::path& record) {
    Observed observed;
    pc::Machine machine;
    machine.files().mapDrive('C', testing_support::bundledData() / "c");
    machine.files().mapDrive('D', testing_support::bundledData() / "d");
    pc::SoundDevices sound(machine);
    pc::KeptConsole console;
    machine.setConsole(&console);
    Observer observer(observed);
    sound.output().addListener(&observer);
    machine.addFrontend(&observer);
    const host::KeyScriptParse keys = host::parseKeyScript(keyScript);
    EXPECT_EQ(keys.error, "");
    host::ScriptedInput input(keys.keys, std::nullopt);
    machine.addFrontend(&input);
    machine.addFrontend(&hostSide);
    std::string whyNot;
    auto recorder = host::KeyRecorder::create(record, machine, whyNot);
    EXPECT_TRUE(recorder) << whyNot;
    // As a window does: the display's pictures are watched, each retrace a step's end.
    machine.display().watch(machine.now());
    machine.setPacer(pacer);
    {
        const pc::MachineScope scope(machine);
        try {
            driver::runProgram();
        } catch (const pc::ProgramTermination& end) {
            observed.status = end.status;
        }
    }
    sound.output().removeListener(&observer);
    EXPECT_TRUE(recorder->finish(input.endedRun() != nullptr ? input.endedRun() : ""));
    observed.keys = testing_support::readFile(record);
    observed.endNs = machine.now();
    observed.notes = machine.hostNotes();
    return observed;
}

void expectSameRun(const Observed& a, const Observed& b) {
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.endNs, b.endNs);
    EXPECT_EQ(a.keys, b.keys);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        ASSERT_EQ(a.frames[i], b.frames[i]) << "frame " << i + 1;
    }
    ASSERT_EQ(a.samples.size(), b.samples.size());
    EXPECT_TRUE(a.samples == b.samples);
}

const auto always = [](pc::Machine&) { return true; };

auto afterFrame(uint64_t frame) {
    return [frame](pc::Machine& m) { return m.framesCopied() >= frame; };
}

TEST(Pacing, AHostStallChangesNoFrameNoSampleAndNoKeysMachineTimeOnlyWhenItIsShown) {
    ScratchFolder scratch;
    // Keys at the title screens, in the frame loop, the Pause key and the key that ends it.
    const std::string keys = std::string(testing_support::passTitleKeys) +
                             ",f5:Up,f6:Z,t61000:Pause,t61500:Space,f140:Left,f200:end";
    HostSide none({});
    const Observed headless = runDemo(keys, nullptr, none, scratch.path() / "headless.keys");
    ASSERT_EQ(headless.frames.size(), 200u);

    TestHost::nowNs = 0;
    host::HostPacer paced(&TestHost::now, &TestHost::sleep, 10 * pc::nsPerMs);
    HostSide calm({});
    expectSameRun(runDemo(keys, &paced, calm, scratch.path() / "paced.keys"), headless);
    const pc::TimeNs calmHostNs = TestHost::nowNs;
    // The live run kept pace: the host's time is the machine's, give or take a late wake.
    EXPECT_NEAR(static_cast<double>(calmHostNs), static_cast<double>(headless.endNs),
                50.0 * pc::nsPerMs);

    // The frontend sleeps 200 ms in the middle of frame 50's drawing (the machine catches
    // up), and 2 s in frame 100's (too far behind: the lag stands, said once).
    TestHost::nowNs = 0;
    host::HostPacer stalledPacer(&TestHost::now, &TestHost::sleep, 10 * pc::nsPerMs);
    auto stall = [](pc::TimeNs ns) { return [ns](pc::Machine&) { TestHost::nowNs += ns; }; };
    HostSide stalls({{0, afterFrame(50), stall(200 * pc::nsPerMs)},
                     {0, afterFrame(100), stall(2 * pc::nsPerSecond)}});
    const Observed stalled = runDemo(keys, &stalledPacer, stalls, scratch.path() / "stalled.keys");
    expectSameRun(stalled, headless);
    EXPECT_TRUE(stalls.done());
    ASSERT_EQ(stalled.notes.size(), 1u);
    EXPECT_NE(stalled.notes[0].find("the host fell 2"), std::string::npos) << stalled.notes[0];
    // Shown later: by the lag that stood; the 200 ms were caught up.
    EXPECT_GE(TestHost::nowNs - calmHostNs, 2 * pc::nsPerSecond - 50 * pc::nsPerMs);
    EXPECT_LE(TestHost::nowNs - calmHostNs, 2 * pc::nsPerSecond + 150 * pc::nsPerMs);
}

// A person types at host moments (during the start-up pause, at the F8 hold, at both title
// screens, a held key in the scene, the Pause key): the keys' stamps depend on the host, and
// the recording of them replays headless to the same frames, samples and keys.
TEST(Pacing, KeysTypedLiveAtHostMomentsReplayHeadlessToTheSameRun) {
    ScratchFolder scratch;
    const auto type = [](uint16_t word) {
        return [word](pc::Machine& m) { m.typeKey(pc::KeyStroke::word(word)); };
    };
    const auto waiting = [](pc::InputWait wait) {
        return [wait](pc::Machine& m) { return m.inputWait() == wait; };
    };
    const auto notWaiting = [](pc::Machine& m) { return m.inputWait() == pc::InputWait::none; };
    constexpr uint16_t f8 = 0x4200;
    constexpr uint16_t enter = 0x1C0D;
    constexpr uint16_t space = 0x3920;
    constexpr uint16_t up = 0x4800;
    HostSide person({});
    person = HostSide({
        {300 * pc::nsPerMs, always, type(f8)},  // in the start-up pause: the F8 hold
        {700 * pc::nsPerMs, waiting(pc::InputWait::hold), type(enter)},
        {250 * pc::nsPerMs, waiting(pc::InputWait::key), type(space)},  // the credits
        {0, notWaiting, [](pc::Machine&) {}},
        {333 * pc::nsPerMs, waiting(pc::InputWait::key), type(space)},  // the motto
        {0, afterFrame(10),
         [&person](pc::Machine&) { person.keys.pressKey(pc::Key::up, pc::KeyStroke::word(up)); }},
        {1234 * pc::nsPerMs, always,
         [&person](pc::Machine&) { person.keys.releaseKey(pc::Key::up); }},
        {100 * pc::nsPerMs, always, [](pc::Machine& m) { m.typeKey(pc::KeyStroke::pauseKey()); }},
        {700 * pc::nsPerMs, always, type(space)},
    });
    TestHost::nowNs = 0;
    host::HostPacer pacer(&TestHost::now, &TestHost::sleep, 10 * pc::nsPerMs);
    const Observed live = runDemo("f400:end", &pacer, person, scratch.path() / "live.keys");
    EXPECT_TRUE(person.done());
    ASSERT_EQ(live.frames.size(), 400u);
    // Typed where the waits and the pause were, exact to the nanosecond.
    EXPECT_NE(live.keys.find(":F8\n"), std::string::npos) << live.keys;
    EXPECT_NE(live.keys.find(":Pause\n"), std::string::npos) << live.keys;
    EXPECT_NE(live.keys.find("f400:end"), std::string::npos) << live.keys;

    HostSide none({});
    const Observed replay = runDemo(live.keys, nullptr, none, scratch.path() / "replay.keys");
    expectSameRun(replay, live);
}

}  // namespace

// A jump or a rewind puts the machine's time seconds away at once; reanchored there, the run
// goes on at the host's pace: 100 ms of machine time in about 100 ms of host time, neither
// at once with a lag said (5 s back) nor after a sleep of 5 s (forward).
TEST(Pacing, AMomentReachedElsewhereGoesOnAtTheHostsPaceFromThere) {
    pc::Machine machine;
    TestHost::nowNs = 0;
    host::HostPacer pacer(&TestHost::now, &TestHost::sleep, 10 * pc::nsPerMs);
    // Machine time from..from + 100 ms, step by step; gives the host time it took.
    const auto paceFrom = [&](pc::TimeNs from) {
        const pc::TimeNs hostStart = TestHost::nowNs;
        for (pc::TimeNs t = from; t < from + 100 * pc::nsPerMs;) {
            t = pacer.pace(machine, t, from + 100 * pc::nsPerMs, false);
        }
        return TestHost::nowNs - hostStart;
    };
    const pc::TimeNs at = 10 * pc::nsPerSecond;
    paceFrom(at);
    for (const pc::TimeNs jumpNs : {-5 * pc::nsPerSecond, 5 * pc::nsPerSecond}) {
        SCOPED_TRACE(jumpNs);
        pacer.reanchor();
        const pc::TimeNs took = paceFrom(at + jumpNs);
        EXPECT_GE(took, 100 * pc::nsPerMs);
        EXPECT_LE(took, 140 * pc::nsPerMs);
    }
    EXPECT_EQ(machine.hostNotes().size(), 0u);
}
