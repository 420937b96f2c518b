// The window as a desktop shows it: the taskbar's icon, and a start on a machine without a
// sound card that says so in the launcher's one note, without the audio library's own lines.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/host/host_tools.h"
#include "tests/support/test_machine.h"

namespace {

using host_tests::findTool;
using host_tests::VirtualDisplay;
using testing_support::ScratchFolder;

TEST(WindowDesktop, TheWindowHasTheIconAndStderrNoAudioLibraryLines) {
#ifndef TAEDQUEN_HAVE_SDL
    GTEST_SKIP() << "built without the window";
#endif
    if (!findTool("Xvfb") || !findTool("xdotool") || !findTool("xprop")) {
        GTEST_SKIP() << "needs Xvfb, xdotool and xprop";
    }
    VirtualDisplay display;
    ASSERT_TRUE(display.running());
    ScratchFolder scratch;
    const host_tests::Environment environment = host_tests::windowEnvironment(display);
    // The first title screen waits for a key: the window stays until it is stopped.
    host_tests::Process run({testing_support::binaryPath().string()}, scratch.path(), environment);
    // The window SDL opens first can be replaced by another as the presenter is chosen (a
    // renderer may want a window of its own kind): look again until one has the property.
    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (shown.find("_NET_WM_ICON(CARDINAL)=") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        const auto found = host_tests::runProcess(
            {"timeout", "30", "xdotool", "search", "--sync", "--name", "^taedquen"}, scratch.path(),
            environment);
        ASSERT_EQ(found.status, 0) << found.err;
        const std::string window = found.out.substr(0, found.out.find('\n'));
        // The icon's width and height, the first two of the property's numbers.
        const auto icon = host_tests::runProcess(
            {"xprop", "-id", window, "-f", "_NET_WM_ICON", "32c", "=$0,$1", "_NET_WM_ICON"},
            scratch.path(), environment);
        shown = icon.out + icon.err;
    }
    EXPECT_NE(shown.find("_NET_WM_ICON(CARDINAL)=256,256"), std::string::npos) << shown;
    run.stop();
    const auto ended = run.wait();
    EXPECT_EQ(ended.err.find("ALSA lib"), std::string::npos) << ended.err;
}

}  // namespace
