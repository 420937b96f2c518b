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
using host_tests::VirtualDisplay;
using testing_support::ScratchFolder;
using Clock = std::chrono::steady_clock;

struct Window {
    VirtualDisplay& display;
    const std::filesystem::path& folder;
    std::string id;

    std::string run(const std::vector<std::string>& xdotool) const {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), xdotool.begin(), xdotool.end());
        auto result = host_tests::runProcess(argv, folder, {{"DISPLAY", display.name()}});
        while (!result.out.empty() && result.out.back() == '\n') {
            result.out.pop_back();
        }
        return result.out;
    }
    std::string title() const { return run({"getwindowname", id}); }
    void key(const std::string& key, int afterMs = 150) const {
        run({"key", "--window", id, key});
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
    }
    // The program's window, found by its title (SDL may replace the first window it maps).
    void find() {
        id = run({"search", "--name", "^taedquen"});
        id = id.substr(0, id.find('\n'));
    }
    // Waits (up to timeout) until the title contains text.
    bool titleComes(const std::string& text, std::chrono::seconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            const std::string now = title();
            if (now.find(text) != std::string::npos) {
                return true;
            }
            if (now.empty()) {
                find();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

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
    VirtualDisplay display;
    ASSERT_TRUE(display.running());
    ScratchFolder scratch;
    const auto keys = scratch.path() / "flight.keys";
    const auto scene = scratch.path() / "scene.png";
    // The dummy audio device: the run has live sound, which the pauses hold and mute.
    auto environment = host_tests::windowEnvironment(display);
    environment.emplace_back("SDL_AUDIODRIVER", "dummy");
    host_tests::Process program(
        {testing_support::binaryPath().string(), "--window-size", "640x480", "--stats",
         "--record-keys", keys.string(), "--screenshot", "f1=" + scene.string()},
        scratch.path(), environment);
    Window window{display, scratch.path(), {}};
    for (int i = 0; i < 100 && window.id.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        window.find();
    }
    ASSERT_FALSE(window.id.empty()) << "no window";

    // The first title screen waits for a key, and the title says so.
    ASSERT_TRUE(window.titleComes("press a key", std::chrono::seconds(20)))
        << "title: " << window.title() << "; " << (program.finished() ? program.wait().err : "");
    EXPECT_EQ(window.title(), "taedquen - 70 fps - press a key");

    // Fast-forward through the title sequence: a minute of machine time; a key at each wait.
    const auto fastFrom = Clock::now();
    window.key("alt+F12");
    EXPECT_EQ(window.title(), "taedquen - fast-forward - press a key");
    while (!std::filesystem::exists(scene) && Clock::now() - fastFrom < std::chrono::seconds(60)) {
        if (window.title().find("press a key") != std::string::npos) {
            window.key("space", 100);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(std::filesystem::exists(scene)) << "the scene never came";
    const double fastSeconds = std::chrono::duration<double>(Clock::now() - fastFrom).count();
    std::cout << "[ FIGURE   ] title sequence under fast-forward: " << fastSeconds
              << " s of host time" << std::endl;
    window.key("alt+F12");
    EXPECT_EQ(window.title(), "taedquen - 70 fps");

    // Steer, at the machine's speed.
    for (const char* key : {"Up", "Up", "Left", "z", "x", "KP_Add", "KP_Add", "KP_Subtract"}) {
        window.key(key, 80);
    }
    // The PC's Pause: no frames, machine time runs on; the next key ends it unseen.
    window.key("Pause", 300);
    EXPECT_EQ(window.title(), "taedquen - 70 fps - press a key");
    window.key("F12", 1000);
    window.key("F12");
    window.key("space", 300);
    // The emulator's pause: neither frames nor machine time.
    window.key("alt+Pause", 300);
    EXPECT_EQ(window.title(), "taedquen - paused");
    window.key("F12", 1000);
    window.key("F12");
    window.key("alt+Pause", 300);
    EXPECT_EQ(window.title(), "taedquen - 70 fps");
    window.key("ctrl+F12");
    EXPECT_EQ(window.title(), "taedquen - 140 fps");
    window.key("ctrl+F12");
    window.key("ctrl+F12");
    EXPECT_EQ(window.title(), "taedquen - max speed");
    window.key("ctrl+F11");
    window.key("ctrl+F11");
    window.key("ctrl+F11");
    EXPECT_EQ(window.title(), "taedquen - 70 fps");
    for (const char* key : {"Right", "Down", "x", "x", "KP_Add"}) {
        window.key(key, 80);
    }
    window.key("F12", 300);
    window.key("F10");
    const auto status = program.wait();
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
    const auto replayShot = scratch.path() / "replay.png";
    const auto replay = testing_support::runBinary(
        {"--headless", "--keys", "@" + keys.string(), "--screenshot",
         "f" + std::to_string(saved[4].frame) + "=" + replayShot.string()});
    ASSERT_EQ(replay.status, 0) << replay.err;
    const auto live = host_tests::readPng(scratch.path() / saved[4].file);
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
