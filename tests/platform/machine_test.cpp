#include <gtest/gtest.h>

#include "config/settings.h"
#include "platform/services.h"
#include "platform/timing.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::TestMachine;

TEST(ScaledWait, UnitIs4000DivDelayDivisorMicroseconds) {
    struct Case {
        uint16_t divisor;
        uint16_t count;
        pc::TimeNs expectedNs;
    };
    const Case cases[] = {
        {4, 900, 900 * pc::nsPerMs}, {1, 10, 40 * pc::nsPerMs}, {3, 3, 3 * 1333 * pc::nsPerUs},
        {4000, 7, 7 * pc::nsPerUs},  {4001, 1000, 0},           {0, 1000, 0},
    };
    for (const Case& c : cases) {
        TestMachine t;
        config::settings.delayDivisor = c.divisor;
        const pc::TimeNs before = t.machine.now();
        platform::scaledWait(c.count);
        EXPECT_EQ(t.machine.now() - before, c.expectedNs) << "divisor " << c.divisor;
    }
}

TEST(WaitRetrace, ReturnsAtTheNextRetraceOrAtOnceInsideOne) {
    TestMachine t;
    ASSERT_EQ(platform::biosSetVideoMode(0x13), 0);
    const pc::TimeNs period = t.machine.vga().retracePeriodNs();
    platform::biosWait(5000);
    platform::waitRetrace();
    const pc::TimeNs first = t.machine.now();
    EXPECT_TRUE(t.machine.vga().inRetrace(first));
    EXPECT_LT(first - period, 2 * pc::nsPerUs);
    platform::waitRetrace();
    EXPECT_LT(t.machine.now() - first, 10 * pc::nsPerUs);  // still the same retrace
}

TEST(Machine, ExitProceduresRunOnEveryEndLastFirst) {
    static std::string order;
    order.clear();
    TestMachine t;
    platform::addExitProcedure([] { order += "a"; });
    platform::addExitProcedure([] { order += "b"; });
    EXPECT_EQ(t.run([] { platform::runtimeError(platform::errorDiskRead); }), 100);
    EXPECT_EQ(order, "ba");
    EXPECT_TRUE(t.console.output.starts_with("Runtime error 100 at 1"));
}

TEST(Machine, ABreakRequestCallsTheBreakHandlerAtTheNextServicePoint) {
    static int calls = 0;
    calls = 0;
    TestMachine t;
    platform::setBreakHandler([] {
        ++calls;
        platform::dosExit(0);
    });
    t.machine.requestBreak();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(t.run([] { platform::biosKeyWaiting(); }), 0);
    EXPECT_EQ(calls, 1);
}

TEST(Machine, FrameCopiesCostOneFrameOfMachineTimeAtTheSpeed) {
    const platform::ByteRun changed[] = {{0, 320}};
    for (const bool onlyChanges : {false, true}) {
        pc::MachineConfig config = TestMachine::testConfig();
        config.framesPerSecond = 50;
        TestMachine t(config);
        uint8_t frame[64000] = {};
        frame[5] = 9;
        for (int i = 0; i < 10; ++i) {
            if (onlyChanges) {
                platform::copyChangesToVideoMemory(frame, sizeof frame, changed, 1);
            } else {
                platform::copyToVideoMemory(frame, sizeof frame);
            }
        }
        EXPECT_NEAR(static_cast<double>(t.machine.now()), 0.2 * pc::nsPerSecond, pc::nsPerMs);
        EXPECT_EQ(*t.machine.memory().at(0xA0005), 9);
        EXPECT_EQ(t.machine.framesCopied(), 10u);
    }
}

// Bytes outside the runs are not even looked at once video memory holds the last copy from
// the same source; before that, and after a mode set, the whole frame is moved.
TEST(Machine, AFrameCopyOfItsChangesMovesTheRunsOnlyOverTheLastCopy) {
    TestMachine t;
    ASSERT_EQ(platform::biosSetVideoMode(0x13), 0);
    static uint8_t frame[64000];
    static uint8_t other[64000];
    const uint8_t* video = t.machine.memory().at(0xA0000);
    const platform::ByteRun changed[] = {{320, 640}, {64000 - 5, 5}};
    const auto copyChanges = [&](const uint8_t* source) {
        platform::copyChangesToVideoMemory(source, 64000, changed, 2);
    };
    frame[0] = 1;
    frame[400] = 2;
    copyChanges(frame);  // the first from frame: all of it
    EXPECT_EQ(video[0], 1);
    EXPECT_EQ(video[400], 2);
    frame[0] = 3;
    frame[400] = 4;
    frame[63999] = 5;
    copyChanges(frame);
    EXPECT_EQ(video[0], 1);
    EXPECT_EQ(video[400], 4);
    EXPECT_EQ(video[63999], 5);
    other[0] = 6;
    copyChanges(other);  // another source: all of it
    EXPECT_EQ(video[0], 6);
    EXPECT_EQ(video[63999], 0);
    copyChanges(frame);
    EXPECT_EQ(video[0], 3);
    frame[0] = 7;
    ASSERT_EQ(platform::biosSetVideoMode(0x13), 0);
    copyChanges(frame);  // after a mode set: all of it
    EXPECT_EQ(video[0], 7);
    EXPECT_EQ(video[400], 4);
    EXPECT_EQ(t.machine.framesCopied(), 5u);
}

// What every frontend asks the machine: the key script and the key recorder where the frame
// loop's poll falls, the window and the recorder whether to keep the end's screen.
TEST(Machine, SaysWhereTheNextKeyPollFallsAndWhetherTheProgramEndedOnAMessage) {
    TestMachine t;
    EXPECT_EQ(t.machine.nextKeyPollFrame(), std::nullopt);  // text mode: no frame loop
    EXPECT_FALSE(t.machine.endedOnMessage());               // a blank screen
    ASSERT_EQ(platform::biosSetVideoMode(0x13), 0);
    EXPECT_EQ(t.machine.nextKeyPollFrame(), 1u);
    static uint8_t frame[64000];
    platform::copyToVideoMemory(frame, sizeof frame);
    platform::copyToVideoMemory(frame, sizeof frame);
    EXPECT_EQ(t.machine.nextKeyPollFrame(), 3u);  // frame N's poll follows frame N - 1's copy
    EXPECT_FALSE(t.machine.endedOnMessage());
    ASSERT_EQ(platform::biosSetVideoMode(0x03), 0);
    EXPECT_EQ(t.machine.nextKeyPollFrame(), std::nullopt);
    platform::consoleWriteLine("Error");
    EXPECT_TRUE(t.machine.endedOnMessage());
    // Text written on the way out of a requested end (Ctrl+C, a closed window) is not a
    // message to keep.
    platform::setBreakHandler([] {
        platform::consoleWriteLine("bye");
        platform::dosExit(0);
    });
    t.machine.requestBreak();
    EXPECT_EQ(t.run([] { platform::biosKeyWaiting(); }), 0);
    EXPECT_FALSE(t.machine.endedOnMessage());
}

TEST(Machine, AKeyWaitWithNothingScheduledLetsTimePassInsteadOfSpinning) {
    TestMachine t;
    int polls = 0;
    while (!platform::consoleKeyPressed() && t.machine.now() < pc::nsPerSecond) {
        ++polls;
    }
    EXPECT_LT(polls, 10000);
}

}  // namespace

namespace {

TEST(WaitRetrace, APollSlowerThanTheRetraceStillSeesEveryOne) {
    testing_support::TestMachine t;
    platform::biosSetVideoMode(0x13);
    int seen = 0;
    bool previous = false;
    // Reads 100 us apart can step over a 63.6 us retrace; none may be missed.
    while (t.machine.now() < pc::nsPerSecond) {
        const bool inRetrace = (platform::inPort(0x3DA) & 0x08) != 0;
        seen += inRetrace && !previous;
        previous = inRetrace;
        platform::biosWait(100);
    }
    EXPECT_EQ(seen, 71);  // 70.09 Hz, counting the one at time 0
}

}  // namespace
