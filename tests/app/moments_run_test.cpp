// Runs of the demo put back to earlier moments (from a keyframe, and from the start when the
// moment lies in the title sequence or no keyframes are kept) and steered anew there, before
// the moment they went back from (a new branch, which drops the keys that came after it):
// from the moment on, each equals a straight run of the keys its key record wrote
// (--record-keys), frame for frame by hash and sample for sample.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/test_machine.h"
#include "tools/rig/demo_rig.h"

namespace {

using testing_support::ScratchFolder;

std::vector<host::ScriptedKey> keys(const std::string& script) {
    auto parsed = host::parseKeyScript(script);
    EXPECT_EQ(parsed.error, "");
    return parsed.keys;
}

// The frames and samples of `run` from the moment on (its frames after `fromFrame`, its
// samples from machine time `fromNs` on) are those of `straight`; gives how many of each.
std::pair<std::size_t, std::size_t> expectSameFrom(const rig::Seen& run, const rig::Seen& straight,
                                                   uint64_t fromFrame, pc::TimeNs fromNs) {
    std::size_t frames = 0;
    for (const auto& [frame, hash] : run.frameHashes) {
        if (frame <= fromFrame) {
            continue;
        }
        const auto other = straight.frameHashes.find(frame);
        EXPECT_TRUE(other != straight.frameHashes.end()) << "frame " << frame;
        if (other == straight.frameHashes.end() || other->second != hash) {
            ADD_FAILURE() << "frame " << frame << " differs";
            break;
        }
        ++frames;
    }
    EXPECT_EQ(run.frameHashes.rbegin()->first, straight.frameHashes.rbegin()->first);
    std::size_t samples = 0;
    const uint64_t firstSample = static_cast<uint64_t>(fromNs / straight.periodNs) + 1;
    for (auto it = run.samplesAt.lower_bound(firstSample); it != run.samplesAt.end(); ++it) {
        const auto other = straight.samplesAt.find(it->first);
        if (other == straight.samplesAt.end() || other->second != it->second) {
            ADD_FAILURE() << "sample " << it->first << " differs";
            break;
        }
        ++samples;
    }
    return {frames, samples};
}

// A straight run of a key record's keys, without keyframes, run.
std::unique_ptr<rig::DemoRun> straightRunOf(const std::filesystem::path& record) {
    rig::DemoSetup setup;
    setup.keys = rig::keysOfFile(record);
    setup.keyframes = false;
    auto straight = std::make_unique<rig::DemoRun>(setup);
    EXPECT_EQ(straight->run(), 0);
    return straight;
}

TEST(Moments, ARunPutBackAndSteeredAnewEqualsAStraightRunOfItsKeyRecord) {
    ScratchFolder folder;
    struct Case {
        const char* name;
        uint64_t at;    // the frame where the run goes back
        pc::Moment to;  // where to
        bool keyframes;
    };
    const Case cases[] = {
        {"from a keyframe", 900, pc::Moment::afterFrame(420), true},
        {"from the start, no keyframes kept", 900, pc::Moment::afterFrame(420), false},
        {"into the title sequence", 300, pc::Moment::at({30 * pc::nsPerSecond, 0}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = folder.path() / (std::string(c.name) + ".keys");
        rig::DemoSetup setup;
        setup.keys = keys(std::string(testing_support::passTitleKeys) +
                          ",f100:Up,f150:Left,f200:KP+,f500:X,f600:Down,f700:Z");
        setup.keyframes = c.keyframes;
        setup.keyRecord = record;
        rig::DemoRun run(setup);
        run.atFrame(c.at,
                    [&](pc::Machine& machine) { EXPECT_EQ(machine.moments().reach(c.to), ""); });
        // Where it came back to; then keys typed live there (a new branch), and the end.
        class Steer : public pc::Frontend {
          public:
            void momentReached(pc::Machine& machine) override {
                arrivedFrame = machine.framesCopied();
                arrivedNs = machine.now();
            }
            void frameCopied(pc::Machine& machine, uint64_t frame) override {
                // Before the moment the run went back from: the record's old future goes.
                if (arrivedFrame != ~uint64_t{0} && frame == arrivedFrame + 100 && !steered) {
                    machine.typeKey(pc::KeyStroke::word(0x4B00));  // Left
                    machine.typeKey(pc::KeyStroke::word(0x4E2B));  // KP+
                    steered = true;
                }
                if (frame == 1300) {
                    machine.requestBreak();
                }
            }
            uint64_t arrivedFrame = ~uint64_t{0};
            pc::TimeNs arrivedNs = 0;
            bool steered = false;
        } steer;
        run.machine().addFrontend(&steer);
        ASSERT_EQ(run.run(), 0);
        EXPECT_TRUE(steer.steered);
        ASSERT_NE(steer.arrivedFrame, ~uint64_t{0}) << "the seek never came back";

        const auto [frames, samples] = expectSameFrom(run.seen(), straightRunOf(record)->seen(),
                                                      steer.arrivedFrame, steer.arrivedNs);
        EXPECT_EQ(frames, 1300u - steer.arrivedFrame);
        // The music plays on through the scene's first 20 s at 8000 samples a second.
        EXPECT_GT(samples, 8000u * 5);
    }
}

}  // namespace

// Back into the title sequence, then forward again to a keyframe past the scene's first keys,
// which the run does not take again on the way; steered anew there. The key record still
// holds those keys: its straight run is the run from there on.
TEST(Moments, ARunThatJumpsBackAndForwardAgainKeepsTheKeysItJumpedOverInItsRecord) {
    ScratchFolder folder;
    const auto record = folder.path() / "record.keys";
    rig::DemoSetup setup;
    setup.keys = keys(std::string(testing_support::passTitleKeys) + ",f100:Up,f150:Left,f500:X");
    setup.keyRecord = record;
    rig::DemoRun run(setup);
    run.atFrame(900, [&](pc::Machine& machine) {
        EXPECT_EQ(machine.moments().reach(pc::Moment::at({30 * pc::nsPerSecond, 0})), "");
    });
    class Steer : public pc::Frontend {
      public:
        void momentReached(pc::Machine& machine) override {
            if (++arrivals == 1) {
                EXPECT_EQ(machine.moments().reach(pc::Moment::afterFrame(880)), "");
            } else {
                arrivedFrame = machine.framesCopied();
                arrivedNs = machine.now();
            }
        }
        void frameCopied(pc::Machine& machine, uint64_t frame) override {
            if (arrivals == 2 && frame == 890 && !steered) {
                machine.typeKey(pc::KeyStroke::word(0x4B00));  // Left
                steered = true;
            }
            if (frame == 1100) {
                machine.requestBreak();
            }
        }
        int arrivals = 0;
        uint64_t arrivedFrame = 0;
        pc::TimeNs arrivedNs = 0;
        bool steered = false;
    } steer;
    run.machine().addFrontend(&steer);
    ASSERT_EQ(run.run(), 0);
    ASSERT_EQ(steer.arrivals, 2);
    EXPECT_TRUE(steer.steered);

    const std::string recorded = testing_support::readFile(record);
    for (const char* key : {"f100:Up\n", "f150:Left\n", "f500:X\n"}) {
        EXPECT_NE(recorded.find(key), std::string::npos) << key << " in\n" << recorded;
    }
    const auto [frames, samples] = expectSameFrom(run.seen(), straightRunOf(record)->seen(),
                                                  steer.arrivedFrame, steer.arrivedNs);
    EXPECT_EQ(frames, 1100u - steer.arrivedFrame);
}
