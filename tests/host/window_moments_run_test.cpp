// The window's moments, steered with xdotool on an X server of the test's own: a key typed
// in the scene, then a held rewind back before it, a new key there (a new branch, which
// drops the old one's key), a jump back and forward again, and a moment saved paused. The
// run's key record replays headless to the window's screenshots after the rewind, pixel for
// pixel, and the saved moment opens headless to the picture the window showed.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/host/host_tools.h"
#include "tests/support/test_machine.h"

namespace {

using host_tests::findTool;
using host_tests::WindowRun;
using namespace std::chrono_literals;

// The frames F12 named on stderr, in order: "saved taedquen-0001.png (f123, t4567)".
std::vector<long> screenshotFrames(const std::string& err) {
    std::vector<long> frames;
    const std::string mark = ".png (f";
    for (auto at = err.find(mark); at != std::string::npos; at = err.find(mark, at + 1)) {
        frames.push_back(std::stol(err.substr(at + mark.size())));
    }
    return frames;
}

std::filesystem::path numbered(const std::filesystem::path& folder, int n, const char* ext) {
    char name[32];
    std::snprintf(name, sizeof name, "taedquen-%04d.%s", n, ext);
    return folder / name;
}

TEST(WindowMoments, ARewoundRunGoesOnAsAStraightRunOfItsKeysAndASavedMomentOpensHeadless) {
#ifndef TAEDQUEN_HAVE_SDL
    GTEST_SKIP() << "built without the window";
#endif
    if (!findTool("Xvfb") || !findTool("xdotool")) {
        GTEST_SKIP() << "needs Xvfb and xdotool";
    }
    WindowRun window;
    ASSERT_TRUE(window.displayRunning());
    const auto& folder = window.folder();
    const auto keys = folder / "flight.keys";
    const auto marker = folder / "f500.png";
    ASSERT_TRUE(window.start({"--window-size", "640x480", "--record-keys", keys.string(), "--keys",
                              std::string(testing_support::passTitleKeys) + ",f20:Up",
                              "--screenshot", "f500=" + marker.string()},
                             {{"SDL_AUDIODRIVER", "dummy"}}))
        << "no window";
    // Through the title sequence under fast-forward, then the scene at its speed.
    ASSERT_TRUE(window.waitForTitle("taedquen - "));
    window.key("alt+F12");
    ASSERT_TRUE(window.waitForFile(marker, 60s)) << window.title();
    window.key("alt+F12");
    ASSERT_TRUE(window.waitForTitleToBe("taedquen - 70 fps")) << window.title();

    // A key of the old branch, then a rewind held back before it.
    window.key("z");
    window.key("F12");
    ASSERT_TRUE(window.waitForFile(numbered(folder, 1, "png")));
    window.keyDown("alt+BackSpace");
    EXPECT_TRUE(window.waitForTitleToBe("taedquen - rewind")) << window.title();
    std::this_thread::sleep_for(1500ms);  // the user's hold: 3 s of the run back
    window.keyUp("alt+BackSpace");
    ASSERT_TRUE(window.waitForTitleToBe("taedquen - 70 fps")) << window.title();
    window.key("F12");
    ASSERT_TRUE(window.waitForFile(numbered(folder, 2, "png")));
    // The new branch's key; then back 5 s (before it) and forward again to where it stood.
    window.key("Right");
    window.key("F12");
    ASSERT_TRUE(window.waitForFile(numbered(folder, 3, "png")));
    window.key("alt+Left");
    window.key("alt+Right");
    // Paused: the moment saved is the picture shown.
    window.key("alt+Pause");
    ASSERT_TRUE(window.waitForTitleToBe("taedquen - paused")) << window.title();
    window.key("F11");
    ASSERT_TRUE(window.waitForFile(numbered(folder, 1, "moment")));
    window.key("F12");
    ASSERT_TRUE(window.waitForFile(numbered(folder, 4, "png")));
    window.key("alt+Pause");
    window.key("F10");
    const auto status = window.process().wait();
    ASSERT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(status.err.find("not now"), std::string::npos) << status.err;

    const auto frames = screenshotFrames(status.err);
    ASSERT_EQ(frames.size(), 4u) << status.err;
    EXPECT_LT(frames[1], frames[0] - 70) << "the rewind went back over a second";
    EXPECT_GE(frames[3], frames[2]) << "the jump forward came back to where the run stood";
    const std::string recorded = testing_support::readFile(keys);
    EXPECT_NE(recorded.find(":Right\n"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find(":Z\n"), std::string::npos) << "the old branch's key\n" << recorded;

    // Straight through the recorded keys, headless: the same pictures after the rewind.
    std::vector<std::string> replay = {"--headless", "--keys", "@" + keys.string()};
    for (int shot = 2; shot <= 4; ++shot) {
        replay.insert(
            replay.end(),
            {"--screenshot", "f" + std::to_string(frames[shot - 1]) + "=" +
                                 (folder / ("replay" + std::to_string(shot) + ".png")).string()});
    }
    const auto replayed = testing_support::runBinary(replay);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    for (int shot = 2; shot <= 4; ++shot) {
        SCOPED_TRACE("screenshot " + std::to_string(shot));
        const auto live = host_tests::readPng(numbered(folder, shot, "png"));
        const auto straight =
            host_tests::readPng(folder / ("replay" + std::to_string(shot) + ".png"));
        ASSERT_TRUE(live && straight);
        EXPECT_EQ(straight->rgb, live->rgb);
    }

    // The saved moment, opened headless: the window's paused picture.
    const std::string moment = testing_support::readFile(numbered(folder, 1, "moment"));
    const auto opened = folder / "opened.png";
    const auto resumed = testing_support::runBinary(
        {"--headless", "--resume", numbered(folder, 1, "moment").string(), "--screenshot",
         "f" + std::to_string(frames[3]) + "=" + opened.string(), "--exit-after",
         "f" + std::to_string(frames[3])});
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    const auto live = host_tests::readPng(numbered(folder, 4, "png"));
    const auto reopened = host_tests::readPng(opened);
    ASSERT_TRUE(live && reopened);
    EXPECT_EQ(reopened->rgb, live->rgb);
}

}  // namespace
