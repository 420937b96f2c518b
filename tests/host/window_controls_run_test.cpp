// Window runs on an X server of the test's own, steered with xdotool as a user would: its
// title at the waits, Alt+F12 through the title sequence, a flight steered and recorded
// with --record-keys, the PC's Pause key, Alt+Pause, the speed keys, F12; then the flight
// replayed headless, whose frames equal the window's screenshots pixel for pixel, also with
// keys at every kind of wait; the key script's times the same in the window as headless.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "tests/host/host_tools.h"
#ifdef TAEDQUEN_HAVE_X11
#include "tests/host/window_close.h"
#endif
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
        const auto open = err.find(" (", name);
        const auto comma = err.find(", t", name);
        if (open == std::string::npos || err.compare(open, 3, " (f") != 0 ||
            comma == std::string::npos) {
            continue;  // a moment outside the frame loop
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

// Keys at every kind of wait, typed into the window: y and Enter at the prompt that the
// missing setup file brings, F8 in the start-up pause and Enter at its hold, a key at each
// title screen (the second under fast-forward, where the key's release comes after many
// repeats' worth of machine time: the scene's first frames take them), steering in the
// scene. The recording replays headless to the window's F12 screenshots of two frames of
// the scene, pixel for pixel.
TEST(WindowControls, KeysAtEveryKindOfWaitReplayHeadlessToTheWindowsScreenshots) {
#ifndef TAEDQUEN_HAVE_SDL
    GTEST_SKIP() << "built without the window";
#endif
    if (!findTool("Xvfb") || !findTool("xdotool")) {
        GTEST_SKIP() << "needs Xvfb and xdotool";
    }
    WindowRun window;
    ASSERT_TRUE(window.displayRunning());
    const auto drive = window.folder() / "c";
    std::filesystem::create_directories(drive);
    std::filesystem::copy(testing_support::bundledData() / "c" / "TaEdQuen", drive / "TaEdQuen");
    const auto keys = window.folder() / "flight.keys";
    const auto scene = window.folder() / "scene.png";
    auto shot = [&](int n) {
        return window.folder() / ("taedquen-000" + std::to_string(n) + ".png");
    };
    ASSERT_TRUE(
        window.start({"--drive", "C=" + drive.string(), "--window-size", "640x480", "--record-keys",
                      keys.string(), "--screenshot", "f1=" + scene.string()},
                     {{"SDL_AUDIODRIVER", "dummy"}}))
        << "no window";
    ASSERT_TRUE(window.waitForTitle("answer y or n")) << window.title();
    window.key("y");
    window.key("Return");
    // The start-up pause (0.9 s) follows the answer: F8 in it holds the program.
    window.key("F8");
    ASSERT_TRUE(window.waitForTitle("press Enter")) << window.title();
    window.key("Return");
    ASSERT_TRUE(window.waitForTitle("press a key")) << window.title();
    window.key("space");
    ASSERT_TRUE(window.waitForTitleToBe("taedquen - 70 fps")) << window.title();
    window.key("alt+F12");
    ASSERT_TRUE(window.waitForTitle("fast-forward - press a key", 60s)) << window.title();
    window.key("space");
    ASSERT_TRUE(window.waitForFile(scene, 60s)) << window.title();
    window.key("alt+F12");
    ASSERT_TRUE(window.waitForTitleToBe("taedquen - 70 fps")) << window.title();
    for (const char* key : {"Up", "Up", "Left", "z"}) {
        window.key(key);
    }
    window.key("F12");
    ASSERT_TRUE(window.waitForFile(shot(1)));
    for (const char* key : {"Right", "Down", "x", "KP_Add"}) {
        window.key(key);
    }
    window.key("F12");
    ASSERT_TRUE(window.waitForFile(shot(2)));
    window.key("F10");
    const auto status = window.process().wait();
    ASSERT_EQ(status.status, 0) << status.err;
    const auto saved = savedScreenshots(status.err);
    ASSERT_EQ(saved.size(), 2u) << status.err;
    EXPECT_NE(status.out.find("Continue y/n ?y\n"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("Program Stopped! Press Enter To Continue.\n"), std::string::npos)
        << status.out;

    const auto replayed = [&](int n) {
        return window.folder() / ("replay-" + std::to_string(n) + ".png");
    };
    const auto replay = testing_support::runBinary(
        {"--headless", "--drive", "C=" + drive.string(), "--keys", "@" + keys.string(),
         "--screenshot", "f" + std::to_string(saved[0].frame) + "=" + replayed(1).string(),
         "--screenshot", "f" + std::to_string(saved[1].frame) + "=" + replayed(2).string()});
    ASSERT_EQ(replay.status, 0) << replay.err;
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(shot(n).filename());
        const auto live = host_tests::readPng(shot(n));
        const auto again = host_tests::readPng(replayed(n));
        ASSERT_TRUE(live && again);
        EXPECT_EQ(live->width, 320);
        EXPECT_EQ(again->rgb, live->rgb);
    }
    // Where each key came: the prompt's, the pause's and the hold's and the title screens'
    // at their stamps, the scene's at their frames.
    const std::string recorded = testing_support::readFile(keys);
    for (const char* entry : {":Y\n", ":Enter\n", ":F8\n", ":Space\n", ":Up\n", ":F10\n"}) {
        EXPECT_NE(recorded.find(entry), std::string::npos) << entry << " in\n" << recorded;
    }
}

// The key script's times mean machine time in the window as headless: two keys at t1000
// pass both title screens (the second waits in the buffer for the motto's wait).
TEST(WindowControls, KeysAtT1000PassBothTitleScreensAsHeadless) {
#ifndef TAEDQUEN_HAVE_SDL
    GTEST_SKIP() << "built without the window";
#endif
    if (!findTool("Xvfb")) {
        GTEST_SKIP() << "needs Xvfb";
    }
    WindowRun window;
    ASSERT_TRUE(window.displayRunning());
    const auto scene = window.folder() / "scene.png";
    const auto keys = window.folder() / "taken.keys";
    ASSERT_TRUE(
        window.start({"--keys", testing_support::passTitleKeys, "--record-keys", keys.string(),
                      "--screenshot", "f1=" + scene.string(), "--exit-after", "f1"},
                     {{"SDL_AUDIODRIVER", "dummy"}}));
    const auto status = window.process().wait();
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_TRUE(std::filesystem::exists(scene)) << "the titles were not passed";
    const auto headlessKeys = window.folder() / "headless.keys";
    const auto headless =
        testing_support::runBinary({"--headless", "--keys", testing_support::passTitleKeys,
                                    "--record-keys", headlessKeys.string(), "--exit-after", "f1"});
    EXPECT_EQ(headless.status, 0) << headless.err;
    EXPECT_EQ(testing_support::readFile(keys), testing_support::readFile(headlessKeys));
}

// Every way out ends a run held by the emulator's pause at once, through the program's
// exit, with its outputs finished: the window closed, Ctrl+C, SIGTERM (a desktop's logout)
// and SIGHUP.
TEST(WindowControls, EveryWayOutEndsAPausedRunAtOnceWithItsOutputsFinished) {
#ifndef TAEDQUEN_HAVE_SDL
    GTEST_SKIP() << "built without the window";
#endif
#ifndef TAEDQUEN_HAVE_X11
    GTEST_SKIP() << "needs Xlib to close the window";
#endif
    if (!findTool("Xvfb") || !findTool("xdotool")) {
        GTEST_SKIP() << "needs Xvfb and xdotool";
    }
    struct Case {
        const char* name;
        int signal;  // 0: the window's close button
        const char* endedBy;
    };
    const Case cases[] = {{"the window closed", 0, "closing the window"},
                          {"Ctrl+C", SIGINT, "SIGINT"},
                          {"SIGTERM", SIGTERM, "SIGTERM"},
                          {"SIGHUP", SIGHUP, "SIGHUP"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowRun window;
        ASSERT_TRUE(window.displayRunning());
        const auto keys = window.folder() / "k.keys";
        const auto wav = window.folder() / "a.wav";
        ASSERT_TRUE(window.start({"--window-size", "640x480", "--stats", "--record-keys",
                                  keys.string(), "--audio-out", wav.string()},
                                 {{"SDL_AUDIODRIVER", "dummy"}}));
        ASSERT_TRUE(window.waitForTitle("press a key")) << window.title();
        window.key("alt+Pause");
        ASSERT_TRUE(window.waitForTitle("paused")) << window.title();
        if (c.signal == 0) {
#ifdef TAEDQUEN_HAVE_X11
            ASSERT_TRUE(host_tests::askWindowToClose(window.display().name(), window.windowId()));
#endif
        } else {
            ::kill(window.process().pid(), c.signal);
        }
        EXPECT_TRUE(window.waitForExit(10s)) << "still held by the pause";
        const auto status = window.process().wait();
        EXPECT_EQ(status.status, 0) << status.err;
        EXPECT_NE(status.err.find("stats: frames"), std::string::npos) << status.err;
        EXPECT_GT(host_tests::wavDataBytes(wav), 0);
        const std::string recorded = testing_support::readFile(keys);
        EXPECT_NE(recorded.find(std::string(":end  # ended by ") + c.endedBy), std::string::npos)
            << recorded;
    }
}

}  // namespace
