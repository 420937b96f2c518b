// The two key waits: any key, an extended one taken whole, keys no wait takes left for the
// frame loop.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "intro/title_sequence.h"
#include "platform/services.h"
#include "tests/intro/intro_fixture.h"

namespace {

using intro_test::Drawn;
using intro_test::IntroFixture;
using intro_test::keyWord;
using pc::Key;

TEST(KeyWait, TakesOneKeyWholeAndLeavesTheNext) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        char next;  // what a read after the wait gives
    };
    for (const Case& c : std::vector<Case>{
             {"a letter", {keyWord(Key::a), keyWord(Key::b)}, 'b'},
             {"an arrow", {keyWord(Key::up), keyWord(Key::x)}, 'x'},
             {"a function key", {keyWord(Key::f10), keyWord(Key::enter)}, '\r'},
         }) {
        SCOPED_TRACE(c.what);
        IntroFixture f;
        f.pressKeys(c.keys);
        intro::waitForKey();
        EXPECT_EQ(platform::consoleReadKey(), c.next);
        EXPECT_FALSE(platform::consoleKeyPressed());
    }
}

TEST(KeyWait, KeysOnTheCreditsPassBothWaitsAndTheRestReachTheFrameLoop) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        std::vector<uint16_t> left;
    };
    for (const Case& c : std::vector<Case>{
             {"two keys", {keyWord(Key::space), keyWord(Key::a)}, {}},
             {"two extended keys", {keyWord(Key::up), keyWord(Key::f1)}, {}},
             {"a third key",
              {keyWord(Key::a), keyWord(Key::left), keyWord(Key::f10)},
              {keyWord(Key::f10)}},
         }) {
        SCOPED_TRACE(c.what);
        IntroFixture f;
        f.pressKeys(c.keys);
        EXPECT_EQ(f.runSequence(), std::nullopt);
        std::vector<uint16_t> left;
        while (auto word = f.tm.machine.keyboard().take()) {
            left.push_back(*word);
        }
        EXPECT_EQ(left, c.left);
    }
}

// A key pressed during the credits' fade-out ends the motto's wait at once.
TEST(KeyWait, AKeyPressedDuringAFadeEndsTheNextWait) {
    IntroFixture f;
    intro_test::KeyAt key(3 * pc::nsPerSecond, keyWord(Key::right));
    f.tm.machine.addFrontend(&key);
    f.pressKeys({keyWord(Key::space)});
    EXPECT_EQ(f.runSequence(), std::nullopt);
    std::vector<pc::TimeNs> loads;
    for (const Drawn& d : f.drawn) {
        if (d.operation.kind == graph::Operation::Kind::setPalette) {
            loads.push_back(d.atNs);
        }
    }
    ASSERT_GE(loads.size(), 3u * 945u);
    // Fade 2 (the motto's fade-in) ends, its last wait of 100 ms, then fade 3 at once.
    const pc::TimeNs gap = loads[2 * 945] - loads[2 * 945 - 1];
    EXPECT_GE(gap, 100 * pc::nsPerMs);
    EXPECT_LT(gap, 101 * pc::nsPerMs);
    EXPECT_EQ(f.tm.machine.keyboard().count(), 0);
}

}  // namespace
