// One run of the demo, for every launcher (the command line's, app/main.cpp, and the web
// page's, app/page/page_run.cpp): builds the emulated PC from the options (its
// clock, drives, font and sound devices), attaches the frontends (the window or the page,
// live sound, the key script, the outputs, the stats), runs the program on it and
// finishes every output on every way out, whatever ended the program.
//
//   app::Run run(options, host);
//   if (std::string why = run.prepare(); !why.empty()) { refuse with why, status 2 }
//   return run.run();
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/exit_status.h"
#include "app/options.h"
#include "app/run_outputs.h"
#include "platform/host/live_frontend.h"
#include "platform/host/output_files.h"
#include "platform/host/scripted_input.h"
#include "platform/host/stats.h"
#include "platform/pc/machine.h"
#include "platform/pc/sound_devices.h"

namespace app {

// What the place a launcher runs in gives the run: the command line's terminal and
// installed data, or the page's browser and packed drives.
struct RunHost {
    // The bundled drives: its c/ and d/ folders are C: and D: unless --drive maps them.
    std::filesystem::path bundledData;
    // The text screen's font when --console-font names none, and how a font file is read.
    std::filesystem::path consoleFont;
    std::optional<pc::TextFont> (*readFont)(const std::filesystem::path& file,
                                            std::string& whyNot) = nullptr;
    // Where the console's text shows besides the text screen (said when there is no font).
    std::string_view textAlsoOn = "the terminal";
    // The terminal: the console's other side, and the frontend that turns an end signal
    // into a break. Without one the console's text goes to stdout.
    pc::Console* console = nullptr;
    pc::Frontend* terminal = nullptr;
    // Whether a person can type at the terminal (stdin is one): its lines reach the demo's
    // key waits too, so a run without a display still passes its title screens.
    bool terminalTypes = false;
    // The source tree's scripts/demo when the binary runs from the tree it was built in
    // (named by the note on a run without a display, as the way to a recording).
    std::filesystem::path demoScript;
    // Where the launcher's own notes on the host go ("no display ...: running headless").
    std::function<void(const std::string& note)> note;
    // How a window's run packs its keyframes (zlib's natively); without one none are kept.
    const pc::StateCodec* keyframeCodec = nullptr;
    // Whether the machine's host notes are printed on stderr once the program has ended
    // (the page shows each as it comes instead).
    bool hostNotesOnStderr = true;
    // Whether the notes on the demo's files name the host files behind the DOS paths (the
    // page's visitor knows only the DOS paths).
    bool hostFilesInNotes = true;
    // The window and its live sound (live_frontend.h): the build's for the command line,
    // the page's canvas and audio graph for the page. Without them every run is headless.
    std::function<std::unique_ptr<host::LiveFrontend>(const host::WindowOptions& options,
                                                      std::string& whyNot)>
        openLiveFrontend;
    std::function<std::unique_ptr<host::AudioDeviceFrontend>(
        pc::SoundOutput& output, const pc::Clock& clock, std::string& whyNot)>
        openSpeakers;
};

class Run {
  public:
    Run(Options options, RunHost host);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Everything before the program starts: the outputs checked (before anything is
    // written), the window opened (else headless, said in a note), the machine built and
    // its frontends attached. Gives why the run cannot start (the launcher refuses with
    // status 2), or an empty string.
    std::string prepare();
    // After prepare: runs the program to its end, finishes every output, shows the end in
    // the window; gives the exit status: the program's, or when it ended with 0, the first
    // of the launcher's own ends below (each said why on stderr).
    int run();

    // The launcher's own ends, as exit statuses (app/exit_status.h).
    static constexpr int outputFailed = exitOutputFailed;
    static constexpr int refused = exitRefused;
    static constexpr int noInputToCome = exitNoInputToCome;
    static constexpr int screenshotMissed = exitScreenshotMissed;

    const Options& options() const { return options_; }
    // After prepare: the machine, and its card's output (nothing without a card).
    pc::Machine& machine() { return *machine_; }
    pc::SoundOutput* cardSound();

    // The keyframes a window's run keeps for its rewind and jumps: this much memory, the
    // base included (the README states the depth it gives).
    static constexpr std::size_t keyframeBudgetBytes = 32u << 20;

    // The program run on the current machine: from its power-on, and on after each seek
    // that put the machine back (platform/pc/moments.h), at the program's start or at the
    // frame loop's top, as the machine says. Gives the program's exit status; any other
    // exception passes. (A member: the page's Asyncify list takes app::Run's functions,
    // and this one is on the stack at every wait; program_run.cpp.)
    static int runProgramOn(pc::Machine& machine);

  private:
    void loadFont();
    int runProgram();
    // Keyframes, the saved moments, the moment opened, and where the outputs begin.
    void setUpMoments();

    Options options_;
    RunHost host_;
    std::vector<host::MappedDrive> drives_;
    // Destroyed in reverse: the frontends and outputs before the devices they listen to,
    // the devices before the machine, the window last.
    std::unique_ptr<host::LiveFrontend> window_;
    std::unique_ptr<pc::Machine> machine_;
    std::unique_ptr<pc::SoundDevices> sound_;
    RunOutputs outputs_;
    std::unique_ptr<host::AudioDeviceFrontend> speakers_;
    std::unique_ptr<pc::Console> stdoutConsole_;
    std::unique_ptr<pc::Frontend> endReasons_;
    bool machineEnded_ = false;               // the machine itself asked the program to end
    std::optional<host::When> outputsBegin_;  // --start-at, or the moment of --resume
    bool outputsBegun_ = false;
    std::unique_ptr<host::ScriptedInput> input_;
    host::StatsReport stats_;
};

}  // namespace app
