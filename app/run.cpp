#include "app/run.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iterator>

#include "app/file_check.h"
#include "platform/host/abrupt_end.h"
#include "platform/host/terminal/text_out.h"

namespace app {

namespace {

// The drives as the machine maps them: the bundled ones, then the options' over them.
std::vector<host::MappedDrive> mappedDrives(const Options& options,
                                            const std::filesystem::path& data) {
    std::vector<host::MappedDrive> drives = {{'C', data / "c"}, {'D', data / "d"}};
    for (const auto& [letter, folder] : options.drives) {
        const char mapped = letter;
        std::erase_if(drives, [mapped](const host::MappedDrive& d) { return d.letter == mapped; });
        drives.push_back({letter, folder});
    }
    return drives;
}

// The console's side when the host gives none: its text on stdout, no lines to read.
class StdoutConsole : public pc::Console {
  public:
    void write(std::string_view text) override { host::writeText(text); }
    Input takeLine(std::string&) override { return Input::ended; }
};

// Why the machine itself ends the program, on stderr when it does.
class EndReasonsOnStderr : public pc::Frontend {
  public:
    explicit EndReasonsOnStderr(bool& requested) : requested_(requested) {}
    bool runsUnseen() const override { return true; }
    void endRequested(pc::Machine&, std::string_view why) override {
        std::fprintf(stderr, "taedquen: %.*s\n", static_cast<int>(why.size()), why.data());
        requested_ = true;
    }

  private:
    bool& requested_;
};

// A path as short as it can be said from the current folder: relative below it, else whole.
std::string fromHere(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::path relative = std::filesystem::proximate(file, error);
    if (error || relative.empty() || *relative.begin() == "..") {
        return file.string();
    }
    return relative.string();
}

// What a run that wanted the window does headless, said with the note that it is: with no
// key to type, nothing passes the first title screen's wait and the machine ends the run
// there, unless a person types at the terminal; and the ways to a recording instead.
std::string headlessOutlook(const Options& options, const RunHost& host) {
    const bool typesKeys = std::any_of(options.keys.begin(), options.keys.end(),
                                       [](const host::ScriptedKey& key) { return !key.end; });
    if (typesKeys) {
        return {};
    }
    const std::string withKeys =
        "add --keys t1000:Space,t1000:Space --exit-after f2100 --record demo.mp4";
    const std::string record =
        "to record the demo instead: " +
        (host.demoScript.empty() ? withKeys : fromHere(host.demoScript) + ", or " + withKeys);
    if (host.terminalTypes) {
        return "; Enter here passes each title screen; " + record;
    }
    return ", which ends at the first title screen, as no key comes to pass it; " + record;
}

}  // namespace

Run::Run(Options options, RunHost host)
    : options_(std::move(options)), host_(std::move(host)), outputs_(options_) {
    if (!host_.note) {
        host_.note = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    }
}

Run::~Run() = default;

std::string Run::prepare() {
    // Outputs that cannot be written as asked are refused before anything is written.
    drives_ = mappedDrives(options_, host_.bundledData);
    // The run's files besides the drives', none of which an output may be.
    std::vector<host::InputFile> inputs;
    for (const std::filesystem::path& keyFile : options_.keyFiles) {
        inputs.push_back({"the key file of --keys @" + keyFile.string(), keyFile});
    }
    if (options_.resume) {
        inputs.push_back(
            {"the moment of --resume " + options_.resumeFile.string(), options_.resumeFile});
    }
    const std::filesystem::path font =
        options_.consoleFont.empty() ? host_.consoleFont : options_.consoleFont;
    if (!font.empty()) {
        inputs.push_back({"the console font", font});
    }
    if (std::string why = outputs_.check(drives_, inputs); !why.empty()) {
        return why;
    }
    outputsBegin_ = options_.startAt;
    if (options_.resume) {
        outputsBegin_ = options_.resume->moment;
    }
    if (outputsBegin_) {
        outputs_.waitForBegin();
    }
    if (outputs_.takesStandardOutput()) {
        host::sendTextToStderr();
    }
    // What the demo's files will make go wrong is said at the start, not after the title
    // sequence (looked at before the machine's clock starts, said after the font's note).
    const std::vector<std::string> troubles =
        checkDemoFiles(drives_, options_.soundCard.present,
                       host_.hostFilesInNotes ? terminalPathLength : hostFilesUnnamed);

    if (!options_.headless) {
        std::string whyNot = "built without a window";
        if (host_.openLiveFrontend) {
            window_ = host_.openLiveFrontend(options_.window, whyNot);
        }
        if (!window_) {
            host_.note("taedquen: " + whyNot + ": running headless" +
                       headlessOutlook(options_, host_));
            options_.headless = true;
        }
    }

    if (window_ && !troubles.empty()) {
        // Beside the demo's end screen, with the host paths in full (the title is no
        // terminal's line); the demo's own words are on that screen already.
        const std::vector<std::string> inFull =
            checkDemoFiles(drives_, options_.soundCard.present, wholePathLength);
        std::vector<std::string> notes;
        std::copy_if(inFull.begin(), inFull.end(), std::back_inserter(notes),
                     [](const std::string& line) { return !line.starts_with("  "); });
        window_->noteFiles(std::move(notes));
    }

    pc::MachineConfig config;
    config.framesPerSecond = options_.framesPerSecond;
    machine_ = std::make_unique<pc::Machine>(config);
    pc::Machine& machine = *machine_;
    loadFont();
    for (const std::string& trouble : troubles) {
        host_.note("taedquen: " + trouble);
    }
    for (const host::MappedDrive& drive : drives_) {
        machine.files().mapDrive(drive.letter, drive.folder);
    }
    // A moment opens only where the files it read are as they were.
    if (std::string why = outputs_.checkResume(machine.files()); !why.empty()) {
        return why;
    }

    // The DMA and interrupt controllers and the sound card; the card's output goes to the
    // WAV capture and, with a window, to the speakers.
    sound_ = std::make_unique<pc::SoundDevices>(machine, options_.soundCard);
    outputs_.captureSound(sound_->output());
    if (window_ && host_.openSpeakers) {
        std::string whyNot;
        speakers_ = host_.openSpeakers(sound_->output(), machine.clock(), whyNot);
        if (speakers_) {
            machine.addFrontend(speakers_.get());
            stats_.reportAudioDevice(&speakers_->deviceStats());
        } else if (!whyNot.empty()) {
            host_.note("taedquen: no audio device (" + whyNot + "): running without sound");
        }
    }
    outputs_.recordKeys(machine);

    if (host_.console == nullptr) {
        stdoutConsole_ = std::make_unique<StdoutConsole>();
    }
    machine.setConsole(host_.console != nullptr ? host_.console : stdoutConsole_.get());
    if (host_.terminal != nullptr) {
        machine.addFrontend(host_.terminal);
    }
    endReasons_ = std::make_unique<EndReasonsOnStderr>(machineEnded_);
    machine.addFrontend(endReasons_.get());
    input_ = std::make_unique<host::ScriptedInput>(options_.keys, options_.exitAfter);
    // Beside a moment opened, the key script's keys come from the moment on.
    if (!options_.resume) {
        machine.addFrontend(input_.get());
    }
    outputs_.attachScreenshots(machine);
    if (options_.stats) {
        machine.addFrontend(&stats_);
    }
    if (window_) {
        window_->attach(machine);
        machine.addFrontend(window_.get());
    }
    outputs_.attachRecorder(machine, *sound_);
    setUpMoments();
    return {};
}

void Run::setUpMoments() {
    pc::Machine& machine = *machine_;
    pc::Moments& moments = machine.moments();
    // A window keeps keyframes for its rewind and jumps; headless, a seek never goes back.
    // The page (no codec given) keeps none: it offers no way back yet.
    if (window_ && host_.keyframeCodec != nullptr) {
        moments.keepKeyframes(keyframeBudgetBytes, host_.keyframeCodec);
        window_->saveMomentsWith([card = options_.soundCard](const pc::Machine& m,
                                                             const pc::Moment& moment,
                                                             std::string& why) {
            return RunOutputs::momentText(m, moment, card, why);
        });
    }
    moments.whyNoSeek = [this] { return outputs_.whyNoSeek(); };
    outputs_.saveMoments(machine, options_.soundCard);
    if (options_.resume) {
        moments.log().load(options_.resume->inputs, options_.resume->keysEnded);
        // In a window the run goes there unseen and holds paused.
        moments.reach(host::momentOf(options_.resume->moment),
                      pc::Moments::Reach{window_ != nullptr, window_ != nullptr});
    }
    if (outputsBegin_) {
        moments.whenReached(host::momentOf(*outputsBegin_), [this](pc::Machine& m) {
            outputsBegun_ = true;
            outputs_.begin(m);
            if (options_.resume) {
                m.addFrontend(input_.get());
            }
        });
    }
}

pc::SoundOutput* Run::cardSound() {
    return sound_->card() != nullptr ? &sound_->output() : nullptr;
}

void Run::loadFont() {
    const std::filesystem::path file =
        options_.consoleFont.empty() ? host_.consoleFont : options_.consoleFont;
    std::string trouble = "no reader";
    if (auto font = host_.readFont != nullptr ? host_.readFont(file, trouble) : std::nullopt) {
        machine_->vga().loadFont(*font);
        return;
    }
    host_.note("taedquen: no console font (" + file.string() + ": " + trouble +
               "; on Debian: apt-get install console-data): the text screen shows no letters, " +
               std::string(host_.textAlsoOn) + " shows the text");
}

int Run::runProgram() {
    try {
        return runProgramOn(*machine_);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "taedquen: %s\n", error.what());
        return 1;
    } catch (...) {
        std::fputs("taedquen: the run ended on an error of unknown kind\n", stderr);
        return 1;
    }
}

int Run::run() {
    pc::Machine& machine = *machine_;
    const pc::MachineScope scope(machine);
    // The outputs are made only now, once nothing can refuse the run any more.
    if (std::string why = outputs_.create(); !why.empty()) {
        std::fprintf(stderr, "taedquen: %s\n", why.c_str());
        return refused;
    }
    // A run that cannot end through the program's exit (an error nothing caught, the
    // display's loss) still finishes its outputs and says its --stats.
    host::setAbruptEnd([this](const char* why) {
        if (options_.stats) {
            stats_.atExit(*machine_, 0);
        }
        outputs_.finish(why, true);
    });
    const int status = runProgram();
    std::fflush(stdout);
    if (host_.hostNotesOnStderr) {
        for (const std::string& note : machine.hostNotes()) {
            std::fprintf(stderr, "taedquen: %s\n", note.c_str());
        }
    }
    if (outputsBegin_ && !outputsBegun_) {
        std::fprintf(stderr, "taedquen: the run ended before the moment %s%s\n",
                     host::whenText(*outputsBegin_).c_str(),
                     options_.resume ? (" of --resume " + options_.resumeFile.string()).c_str()
                                     : ", where --start-at begins the outputs");
    }
    // Every output is finished, whatever ended the run; a failed one has said why.
    const char* endedBy = input_->endedRun();
    if (endedBy == nullptr && window_) {
        endedBy = window_->endedRun();
    }
    bool written = outputs_.finish(endedBy != nullptr ? endedBy : "");
    written = (!window_ || window_->screenshotsWritten()) && !host::textWriteFailed() && written;
    const bool windowLost = window_ && window_->lost();
    host::setAbruptEnd(nullptr);
    int exitStatus = status;
    if (status == 0 && (!written || windowLost)) {
        exitStatus = outputFailed;
    } else if (status == 0 && machineEnded_) {
        exitStatus = noInputToCome;
    } else if (status == 0 && (outputs_.screenshotsMissed() || outputs_.momentsMissed() ||
                               (outputsBegin_ && !outputsBegun_))) {
        exitStatus = screenshotMissed;
    }
    if (window_) {
        // An end signal still ends it, and so does Enter in the terminal, as a key in the
        // window does.
        window_->showEnd(machine, exitStatus, [&] {
            if (host_.terminal != nullptr) {
                host_.terminal->service(machine);
            }
            std::string line;
            return machine.breakRequested() ||
                   (host_.console != nullptr &&
                    host_.console->takeLine(line) == pc::Console::Input::line);
        });
    }
    return exitStatus;
}

}  // namespace app
