// The last resort of a run that cannot end through the program's exit: an error that
// nothing caught still finishes the outputs before the process aborts.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "platform/host/abrupt_end.h"

namespace {

TEST(AbruptEnd, AnErrorThatNothingCaughtFinishesTheOutputsBeforeTheAbort) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            host::setAbruptEnd([](const char* why) {
                std::fprintf(stderr, "outputs finished (%s)\n", why);
                host::abruptEnd("a second end");  // from inside the finish: nothing
            });
            // An exception that leaves a thread's function ends the process.
            std::thread([] { throw std::runtime_error("the disk caught fire"); }).join();
        },
        "taedquen: the disk caught fire\n"
        "taedquen: ended by an error that nothing caught: finishing the outputs\n"
        "outputs finished \\(an error that nothing caught\\)\n$");
}

}  // namespace
