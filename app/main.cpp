// The launcher: builds the emulated PC from the options, attaches the frontends and runs
// the demo on it.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/start_notes.h"
#include "driver/program.h"
#include "platform/host/audio/wav_writer.h"
#include "platform/host/console_font.h"
#include "platform/host/key_recorder.h"
#include "platform/host/output_files.h"
#include "platform/host/record/recorder.h"
#include "platform/host/scripted_input.h"
#include "platform/host/stats.h"
#include "platform/host/terminal/terminal_console.h"
#include "platform/pc/machine.h"
#include "platform/pc/sound_devices.h"
#ifdef TAEDQUEN_HAVE_SDL
#include "platform/host/sdl/sdl_window.h"
#endif
#ifdef TAEDQUEN_HAVE_SDL_AUDIO
#include "platform/host/audio/sdl_audio.h"
#endif

namespace {

// The bundled drives: beside an installed binary, else in the source tree it was built from.
std::filesystem::path bundledData() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto installed = self.parent_path().parent_path() / TAEDQUEN_DATA_INSTALL_DIR;
        if (std::filesystem::is_directory(installed / "c", error)) {
            return installed;
        }
    }
    return TAEDQUEN_SOURCE_DATA_DIR;
}

// The drives as the machine maps them: the bundled ones, then the options' over them.
std::vector<host::MappedDrive> mappedDrives(const app::Options& options,
                                            const std::filesystem::path& data) {
    std::vector<host::MappedDrive> drives = {{'C', data / "c"}, {'D', data / "d"}};
    for (const auto& [letter, folder] : options.drives) {
        std::erase_if(drives, [&](const host::MappedDrive& d) { return d.letter == letter; });
        drives.push_back({letter, folder});
    }
    return drives;
}

// Why the run's output files cannot be written as asked, or an empty string. --audio-out
// and --record check their own files as they open them.
std::string checkOutputs(const app::Options& options,
                         const std::vector<host::MappedDrive>& drives) {
    std::vector<host::OutputFile> outputs;
    if (!options.audioOut.empty()) {
        outputs.push_back({"--audio-out", options.audioOut});
    }
    if (options.record) {
        outputs.push_back({"--record", options.record->file});
    }
    if (!options.recordKeys.empty()) {
        outputs.push_back({"--record-keys", options.recordKeys});
    }
    for (const host::ScreenshotRequest& request : options.screenshots) {
        outputs.push_back({"--screenshot", request.file});
    }
    if (std::string why = host::checkOutputsApart(outputs, drives); !why.empty()) {
        return why;
    }
    for (const host::ScreenshotRequest& request : options.screenshots) {
        if (std::string why = host::checkWritable(request.file); !why.empty()) {
            return "--screenshot: " + why;
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::parseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "taedquen: %s\nTry 'taedquen --help' for the options.\n",
                     parsed.error.c_str());
        return 2;
    }
    app::Options& options = parsed.options;
    if (options.help) {
        std::fputs(app::usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("taedquen %s\n", TAEDQUEN_VERSION);
        return 0;
    }
    // Outputs that cannot be written as asked are refused before anything is written.
    const std::filesystem::path data = bundledData();
    const std::vector<host::MappedDrive> drives = mappedDrives(options, data);
    if (const std::string why = checkOutputs(options, drives); !why.empty()) {
        std::fprintf(stderr, "taedquen: %s\n", why.c_str());
        return 2;
    }
    // A recording that cannot be made is refused before the run starts.
    std::filesystem::path ffmpeg;
    if (options.record) {
        if (const std::string why = host::Recorder::prepare(*options.record, ffmpeg);
            !why.empty()) {
            std::fprintf(stderr, "taedquen: %s\n", why.c_str());
            return 2;
        }
    }

    host::TerminalConsole terminal;
    app::StartNotes console(terminal);
#ifdef TAEDQUEN_HAVE_SDL
    std::unique_ptr<host::SdlWindow> window;
    if (!options.headless) {
        std::string whyNot;
        window = host::SdlWindow::open(whyNot, options.window);
        if (!window) {
            console.note("taedquen: no display (" + whyNot + "): running headless");
            options.headless = true;
        }
    }
#else
    if (!options.headless) {
        console.note("taedquen: built without a window: running headless");
        options.headless = true;
    }
#endif

    pc::MachineConfig config;
    config.clock = options.headless ? pc::Clock::Kind::virtualTime : pc::Clock::Kind::real;
    config.framesPerSecond = options.framesPerSecond;
    pc::Machine machine(config);

    const std::filesystem::path fontFile =
        options.consoleFont.empty() ? host::defaultConsoleFont() : options.consoleFont;
    std::string fontTrouble;
    if (auto font = host::readConsoleFont(fontFile, fontTrouble)) {
        machine.vga().loadFont(*font);
    } else {
        console.note("taedquen: no console font (" + fontFile.string() + ": " + fontTrouble +
                     "; on Debian: apt-get install console-data): the text screen shows no "
                     "letters, the terminal shows the text");
    }

    for (const host::MappedDrive& drive : drives) {
        machine.files().mapDrive(drive.letter, drive.folder);
    }

    // The DMA and interrupt controllers and the sound card; the card's output goes to the
    // WAV capture and, with a window, to the audio device.
    pc::SoundDevices sound(machine, options.soundCard);
    std::unique_ptr<host::WavWriter> capture;
    if (!options.audioOut.empty()) {
        std::string whyNot;
        capture = host::WavWriter::create(options.audioOut, whyNot);
        if (!capture) {
            std::fprintf(stderr, "taedquen: --audio-out: %s\n", whyNot.c_str());
            return 2;
        }
        sound.output().addListener(capture.get());
    }
#ifdef TAEDQUEN_HAVE_SDL_AUDIO
    std::unique_ptr<host::SdlAudio> speakers;
    if (!options.headless) {
        std::string whyNot;
        speakers = host::SdlAudio::open(sound.output(), whyNot, &machine.clock());
        if (speakers) {
            machine.addFrontend(speakers.get());
        } else {
            console.note("taedquen: no audio device (" + whyNot + "): running without sound");
        }
    }
#endif

    std::unique_ptr<host::KeyRecorder> keyRecorder;
    if (!options.recordKeys.empty()) {
        std::string whyNot;
        keyRecorder = host::KeyRecorder::create(options.recordKeys, machine, whyNot);
        if (!keyRecorder) {
            std::fprintf(stderr, "taedquen: --record-keys: %s\n", whyNot.c_str());
            return 2;
        }
    }

    machine.setConsole(&console);
    machine.addFrontend(&terminal);
    host::ScriptedInput input(options.keys, options.exitAfter);
    machine.addFrontend(&input);
    host::Screenshots screenshots(options.screenshots);
    machine.addFrontend(&screenshots);
    host::StatsReport stats;
    if (options.stats) {
        machine.addFrontend(&stats);
    }
#ifdef TAEDQUEN_HAVE_SDL
    if (window) {
        machine.addFrontend(window.get());
    }
#endif
    std::unique_ptr<host::Recorder> recorder;
    if (options.record) {
        recorder = std::make_unique<host::Recorder>(
            *options.record, ffmpeg, sound.card() != nullptr ? &sound.output() : nullptr);
        std::optional<pc::TimeNs> totalNs;
        if (options.exitAfter && options.exitAfter->kind == host::When::Kind::time) {
            totalNs = options.exitAfter->timeNs();
        }
        recorder->showProgress(totalNs);
        machine.addFrontend(recorder.get());
    }

    pc::MachineScope scope(machine);
    int status = 0;
    try {
        driver::runProgram();
    } catch (const pc::ProgramTermination& end) {
        status = end.status;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "taedquen: %s\n", error.what());
        status = 1;
    }
    std::fflush(stdout);
    for (const std::string& note : machine.hostNotes()) {
        std::fprintf(stderr, "taedquen: %s\n", note.c_str());
    }
    // Every output is finished, whatever ended the run; a failed one has said why.
    bool written = true;
    if (recorder && !recorder->finish()) {
        written = false;
    }
    if (keyRecorder && !keyRecorder->finish()) {
        std::fprintf(stderr, "taedquen: --record-keys: cannot write %s\n",
                     options.recordKeys.c_str());
        written = false;
    }
    if (capture && !capture->finish()) {
        std::fprintf(stderr, "taedquen: --audio-out: %s\n", capture->error().c_str());
        written = false;
    }
    written = screenshots.allWritten() && written;
#ifdef TAEDQUEN_HAVE_SDL
    written = (!window || window->screenshotsWritten()) && written;
    if (window) {
        // An end signal still ends it.
        window->showEndUntilKey(machine, [&] {
            terminal.service(machine);
            return machine.breakRequested();
        });
    }
#endif
    return status == 0 && !written ? 1 : status;
}
