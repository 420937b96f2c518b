// One window run on an X server of the test's own, steered with xdotool as a user would:
// its title at the waits, Alt+F12 through the title sequence, a flight steered and recorded
// with --record-keys, the PC's Pause key, Alt+Pause, the speed keys, F12; then the flight
// replayed headless, whose frame equals the window's screenshot pixel for pixel.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "tests/host/host_tools.h"
#include "tests/support/test_machine.h"

namespace {

using host_tests::findTool;
using host_tests::WindowRun;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The moments F12 named on stderr: "saved taedquen-0001.png (f123, t4567)".
struct Saved {
    std::string file;
    long frame = -1;
    long timeMs = -1;
};
std::vector<Saved> savedScreenshots(const std::string& err) {
    std::vector<Saved> saved;
    const std::string mark = "saved ";
    for (auto at = err.find(mark); at != std::string::npos; at = err.find(mark, at + 1)) {
        const auto name = at + mark.size();
        const auto open = err.find(" (f", name);
        const auto comma = err.find(", t", name);
        if (open == std::string::npos || comma == std::string::npos) {
            break;
        }
        saved.push_back({err.substr(name, open - name), std::stol(err.substr(open + 3)),
                         std::stol(err.substr(comma + 3))});
    }
    return saved;
}

double statsSeconds(const std::string& err, const std::string& what) {
    const auto at = err.find(what + " ", err.find("stats: "));
    return at == std::string::npos ? -1 : std::stod(err.substr(at + what.size() + 1));
}

TEST(WindowControls, FastForwardPausesAndAFlightReplayedHeadlessFrameForFrame) {
#ifndef TAEDQUEN_HAVE_SDL
    GTEST_SKIP() << "built without the window";
#endif
    if (!findTool("Xvfb") || !findTool("xdotool")) {
        GTEST_SKIP() << "needs Xvfb and xdotool";
    }
    WindowRun window;
    ASSERT_TRUE(window.displayRunning());
    const auto keys = window.folder() / "flight.keys";
    const auto scene = window.folder() / "scene.png";
    // F12's screenshots, numbered in the run's folder: each one's file says F12 was taken.
    auto shot = [&](int n) {
        const std::string number = std::to_string(n);
        return window.folder() /
               ("taedquen-" + std::string(4 - number.size(), '0') + number + ".png");
    };
    // The dummy audio device: the run has live sound, which the pauses hold and mute.
    ASSERT_TRUE(window.start({"--window-size", "640x480", "--stats", "--record-keys", keys.string(),
                              "--screenshot", "f1=" + scene.string()},
                             {{"SDL_AUDIODRIVER", "dummy"}}))
        << "no window";

    // The first title screen waits for a key, and the title says so.
    ASSERT_TRUE(window.waitForTitle("press a key"))
        << "title: " << window.title() << "; "
        << (window.process().finished() ? window.process().wait().err : "");
    EXPECT_EQ(window.title(), "taedquen - 70 fps - press a key");

    // Fast-forward through the title sequence: a minute of machine time; a key at each wait.
    const auto fastFrom = Clock::now();
    window.key("alt+F12");
    EXPECT_TRUE(window.waitForTitleToBe("taedquen - fast-forward - press a key")) << window.title();
    while (!std::filesystem::exists(scene) && Clock::now() - fastFrom < 60s) {
        if (window.title().find("press a key") != std::string::npos) {
            window.key("space");
            window.waitForTitleToBe("taedquen - fast-forward", 2s);
        }
        window.waitForFile(scene, 50ms);
    }
    ASSERT_TRUE(std::filesystem::exists(scene)) << "the scene never came";
    const double fastSeconds = std::chrono::duration<double>(Clock::now() - fastFrom).count();
    std::cout << "[ FIGURE   ] title sequence under fast-forward: " << fastSeconds
              << " s of host time" << std::endl;
    window.key("alt+F12");
    EXPECT_TRUE(window.waitForTitleToBe("taedquen - 70 fps")) << window.title();

    // Steer, at the machine's speed.
    for (const char* key : {"Up", "Up", "Left", "z", "x", "KP_Add", "KP_Add", "KP_Subtract"}) {
        window.key(key);
    }
    // The PC's Pause: no frames, machine time runs on; the next key ends it unseen. The two
    // screenshots stand a second of host time apart: the time that the pause lets pass (the
    // span is what is measured).
    window.key("Pause");
    EXPECT_TRUE(window.waitForTitleToBe("taedquen - 70 fps - press a key")) << window.title();
    window.key("F12");
    ASSERT_TRUE(window.waitForFile(shot(1)));
    std::this_thread::sleep_for(1s);
    window.key("F12");
    ASSERT_TRUE(window.waitForFile(shot(2)));
    window.key("space");
    EXPECT_TRUE(window.waitForTitleToBe("taedquen - 70 fps")) << window.title();
    // The emulator's pause: neither frames nor machine time, over a second of host time
    // again (the span is what is measured).
    window.key("alt+Pause");
    EXPECT_TRUE(window.waitForTitleToBe("taedquen - paused")) << window.title();
    window.key("F12");
    ASSERT_TRUE(window.waitForFile(shot(3)));
    std::this_thread::sleep_for(1s);
    window.key("F12");
    ASSERT_TRUE(window.waitForFile(shot(4)));
    window.key("alt+Pause");
    EXPECT_TRUE(window.waitForTitleToBe("taedquen - 70 fps")) << window.title();
    window.key("ctrl+F12");
    EXPECT_TRUE(window.waitForTitleToBe("taedquen - 140 fps")) << window.title();
    window.key("ctrl+F12");
    window.key("ctrl+F12");
    EXPECT_TRUE(window.waitForTitleToBe("taedquen - max speed")) << window.title();
    window.key("ctrl+F11");
    window.key("ctrl+F11");
    window.key("ctrl+F11");
    EXPECT_TRUE(window.waitForTitleToBe("taedquen - 70 fps")) << window.title();
    for (const char* key : {"Right", "Down", "x", "x", "KP_Add"}) {
        window.key(key);
    }
    window.key("F12");
    ASSERT_TRUE(window.waitForFile(shot(5)));
    window.key("F10");
    const auto status = window.process().wait();
    ASSERT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(status.err.find("no audio device"), std::string::npos) << status.err;

    const auto saved = savedScreenshots(status.err);
    ASSERT_EQ(saved.size(), 5u) << status.err;
    // Under Pause the frame loop stood while the machine's clock went on.
    EXPECT_EQ(saved[1].frame, saved[0].frame);
    EXPECT_GE(saved[1].timeMs - saved[0].timeMs, 900);
    // Under Alt+Pause both stood.
    EXPECT_EQ(saved[3].frame, saved[2].frame);
    EXPECT_EQ(saved[3].timeMs, saved[2].timeMs);
    EXPECT_GT(saved[2].frame, saved[1].frame);
    EXPECT_GT(saved[4].frame, saved[3].frame);
    // Fast-forward ran the machine ahead of the host by most of the title sequence's minute.
    const double machine = statsSeconds(status.err, "machine");
    const double host = statsSeconds(status.err, "host");
    EXPECT_GT(machine - host, 30) << status.err;
    // The gaps are a figure, not a check: on a host loaded by other tests the program's
    // thread can stall past the card's latency anywhere, and SDL's dummy device drains
    // slower than real time, so it would not run dry in a pause anyway (the audio output's
    // tests on SDL's disk driver hold the pause and the mute to no gap).
    const auto gapsAt = status.err.find(", gaps ");
    ASSERT_NE(gapsAt, std::string::npos) << status.err;
    std::cout << "[ FIGURE   ] machine " << machine << " s in " << host << " s of host time, "
              << status.err.substr(gapsAt + 2, status.err.find('\n', gapsAt) - gapsAt - 2)
              << std::endl;

    // The flight replayed headless: the frame of the last screenshot, pixel for pixel.
    const auto replayShot = window.folder() / "replay.png";
    const auto replay = testing_support::runBinary(
        {"--headless", "--keys", "@" + keys.string(), "--screenshot",
         "f" + std::to_string(saved[4].frame) + "=" + replayShot.string()});
    ASSERT_EQ(replay.status, 0) << replay.err;
    const auto live = host_tests::readPng(window.folder() / saved[4].file);
    const auto replayed = host_tests::readPng(replayShot);
    ASSERT_TRUE(live && replayed);
    EXPECT_EQ(live->width, 320);
    EXPECT_EQ(replayed->rgb, live->rgb);
    // The steering keys were recorded at frames; the title screens' keys in machine time.
    const std::string recorded = testing_support::readFile(keys);
    for (const char* entry : {":Up\n", ":Left\n", ":Z\n", ":X\n", ":KP+\n", ":KP-\n", ":F10\n"}) {
        EXPECT_NE(recorded.find(entry), std::string::npos) << entry << " in\n" << recorded;
    }
    EXPECT_TRUE(recorded.starts_with("t")) << recorded;
}

}  // namespace
