// What the host tests share: outside tools (found on PATH, or the test skips), runs of
// any program in a chosen folder, PNG files read back, an X server of the test's own, and
// a window run on it that is waited on by what it shows, never for a fixed time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/vga.h"
#include "tests/support/test_machine.h"

namespace host_tests {

// The tool's path on PATH, or nothing.
std::optional<std::filesystem::path> findTool(const std::string& name);

struct ProcessRun {
    int status = -1;
    std::string out;
    std::string err;
};
using Environment = std::vector<std::pair<std::string, std::string>>;

// A program started in the background: argv[0] is a path or a name looked up on PATH; it
// runs in folder with extra environment variables and an empty stdin, or input as stdin.
class Process {
  public:
    Process(const std::vector<std::string>& argv, const std::filesystem::path& folder,
            const Environment& environment = {}, int input = -1);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    // Waits for it to end (once).
    ProcessRun wait();
    pid_t pid() const { return pid_; }
    // Whether it has ended (without waiting).
    bool finished();
    // Asks it to end (SIGTERM) if it still runs.
    void stop();

  private:
    void collect(int status);

    pid_t pid_ = -1;
    std::filesystem::path out_;
    std::filesystem::path err_;
    ProcessRun result_;
};

// Runs a program and waits for it.
ProcessRun runProcess(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                      const Environment& environment = {});

// Whether a WAV file's sizes match what it holds: its data size, or -1.
int64_t wavDataBytes(const std::filesystem::path& file);

// An RGB PNG file as a picture; nothing when it cannot be read.
std::optional<pc::DisplayImage> readPng(const std::filesystem::path& file);

// Raw RGB of a width x height picture (as ffmpeg's rawvideo gives it).
pc::DisplayImage rawRgb(const std::string& bytes, int width, int height);

// console-data's font, and its glyphs read here on their own (16 bytes each): nothing
// when the file is missing.
inline constexpr const char* consoleFontFile = "/usr/share/consolefonts/default8x16.psf.gz";
std::optional<std::vector<uint8_t>> psfGlyphs(const char* file = consoleFontFile);
// The 720x400 text screen of light grey text on black that rows show, with the underline
// cursor (scan lines 13 and 14) at cursorColumn, cursorRow.
pc::DisplayImage expectedScreen(const std::vector<uint8_t>& glyphs,
                                const std::vector<std::string>& rows, int cursorColumn,
                                int cursorRow);

// Xvfb on a display number it picks itself, 1280x1024, with a white root window so that
// what a window leaves uncovered shows, and the small window manager evilwm (without
// window borders) when it is installed: fullscreen needs a window manager.
class VirtualDisplay {
  public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool running() const { return !name_.empty(); }
    bool managed() const { return windowManager_ > 0; }
    const std::string& name() const { return name_; }  // ":N"
    // Ends the X server (and the window manager) now, as when it crashes under its clients.
    void stopServer();
    // The whole screen through ImageMagick's import.
    std::optional<pc::DisplayImage> grab(const std::filesystem::path& scratch) const;

    static constexpr int width = 1280;
    static constexpr int height = 1024;

  private:
    std::string startServer(const std::filesystem::path& xvfb);
    pid_t pid_ = -1;
    pid_t windowManager_ = -1;
    std::string name_;
};

// The window's environment. Under the sanitizers, LeakSanitizer checks the window's runs
// too, with the suppressions of what outside libraries keep to the end. Mesa's software
// OpenGL driver, which SDL loads and unloads again at its end, would leave blocks behind
// that its own data still held, and nothing names it once it is gone: there the window
// draws through SDL's software renderer, and no OpenGL is loaded at all.
inline Environment windowEnvironment(const VirtualDisplay& display) {
    Environment variables = {{"DISPLAY", display.name()}};
#ifdef TAEDQUEN_LEAK_SUPPRESSIONS
    variables.push_back({"LSAN_OPTIONS", std::string("suppressions=") + TAEDQUEN_LEAK_SUPPRESSIONS +
                                             ":print_suppressions=0"});
    variables.push_back({"SDL_RENDER_DRIVER", "software"});
    variables.push_back({"SDL_FRAMEBUFFER_ACCELERATION", "0"});
#endif
    return variables;
}

using namespace std::chrono_literals;

// Polls done() every few milliseconds until it holds or timeout has passed; whether it held.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// The binary in its window on an X server of its own (when Xvfb is installed), in a scratch
// folder, steered with xdotool as a user would, and waited on by what it shows: its window's
// title, a file it writes, the screen's pixels, its end. A run a failed expectation left
// waiting (at a prompt, or showing its end) is ended with the harness.
class WindowRun {
  public:
    WindowRun();
    ~WindowRun();
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    // Whether the X server runs (without Xvfb nothing can start).
    bool displayRunning() const { return display_->running(); }
    VirtualDisplay& display() { return *display_; }
    testing_support::ScratchFolder& scratch() { return scratch_; }
    const std::filesystem::path& folder() const { return scratch_.path(); }

    // Starts the binary with args (and more environment) and waits up to timeout for its
    // window; false when no window came.
    bool start(const std::vector<std::string>& args, const Environment& environment = {},
               std::chrono::milliseconds timeout = 20s);
    Process& process() { return *process_; }
    // Before start: the run's stdin is a terminal (a pseudo-terminal in its line-editing
    // mode), into which typeAtTerminal types.
    bool giveTerminal();
    void typeAtTerminal(const std::string& text);

    // The window's title, "" when it has none (SDL may replace the first window it maps:
    // it is looked for again then).
    std::string title();
    // Keys typed into the window, as xdotool names them ("space", "alt+Return").
    void key(const std::string& keys);
    // Held down, and let go.
    void keyDown(const std::string& keys);
    void keyUp(const std::string& keys);
    // xdotool's id of the window ("" before it came).
    const std::string& windowId() const { return window_; }

    // Waiting, each up to its timeout; whether it came.
    bool waitForTitle(const std::string& part, std::chrono::milliseconds timeout = 20s);
    bool waitForTitleToBe(const std::string& title, std::chrono::milliseconds timeout = 20s);
    bool waitForFile(const std::filesystem::path& file, std::chrono::milliseconds timeout = 20s);
    // A PNG file it writes, once it is there whole; nothing when it never was.
    std::optional<pc::DisplayImage> waitForPng(const std::filesystem::path& file,
                                               std::chrono::milliseconds timeout = 20s);
    // The whole screen, once shows(screen) holds; nothing when it never did.
    std::optional<pc::DisplayImage> waitForScreen(
        const std::function<bool(const pc::DisplayImage&)>& shows,
        std::chrono::milliseconds timeout = 10s);
    bool waitForExit(std::chrono::milliseconds timeout = 10s);

  private:
    std::string xdotool(const std::vector<std::string>& args);
    void findWindow();

    testing_support::ScratchFolder scratch_;
    std::unique_ptr<VirtualDisplay> display_;
    std::unique_ptr<Process> process_;
    std::string window_;  // xdotool's id of the window
    int terminal_ = -1;   // the pseudo-terminal's side that types, when given one
    int terminalsOther_ = -1;
};

}  // namespace host_tests
