// The command line's launcher: the options from the arguments, the terminal as the
// console, the installed (or the source tree's) data as the bundled drives; the run itself
// is app::Run's (app/run.h).
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/help.h"
#include "app/options.h"
#include "app/run.h"
#include "app/start_notes.h"
#include "platform/host/console_font.h"
#include "platform/host/live_frontend.h"
#include "platform/host/terminal/terminal_console.h"
#include "platform/host/zlib_codec.h"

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

// scripts/demo of the source tree when the binary runs from there, else nothing.
std::filesystem::path demoScript(const std::filesystem::path& data) {
    if (data != TAEDQUEN_SOURCE_DATA_DIR) {
        return {};
    }
    const auto script = data.parent_path() / "scripts" / "demo";
    std::error_code error;
    return std::filesystem::is_regular_file(script, error) ? script : std::filesystem::path();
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
    if (parsed.options.help || parsed.options.version) {
        if (parsed.options.help) {
            std::fputs(app::usageText().c_str(), stdout);
        } else {
            std::printf("taedquen %s\n", TAEDQUEN_VERSION);
        }
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
            std::fprintf(stderr, "taedquen: stdout: %s\n", std::strerror(errno));
            return 1;
        }
        return 0;
    }
    // Past a file-size limit (ulimit -f) a write fails with its reason, which the output
    // reports, instead of the signal's ending the run before any output is finished.
    std::signal(SIGXFSZ, SIG_IGN);

    host::TerminalConsole terminal;
    // The launcher's notes stand on the terminal just before the demo's own text.
    app::StartNotes console(terminal);
    app::RunHost host;
    host.bundledData = bundledData();
    host.demoScript = demoScript(host.bundledData);
    host.terminalTypes = ::isatty(STDIN_FILENO) == 1;
    host.consoleFont = host::defaultConsoleFont();
    host.readFont = &host::readConsoleFont;
    host.console = &console;
    host.terminal = &terminal;
    host.note = [&console](const std::string& note) { console.note(note); };
    static const host::ZlibCodec keyframeCodec;
    host.keyframeCodec = &keyframeCodec;
    // The SDL window and audio device, or a build's stand-in that opens neither: by linking.
    host.openLiveFrontend = &host::openLiveFrontend;
    host.openSpeakers = &host::openSpeakers;
    app::Run run(std::move(parsed.options), std::move(host));
    if (const std::string why = run.prepare(); !why.empty()) {
        std::fprintf(stderr, "taedquen: %s\n", why.c_str());
        return 2;
    }
    return run.run();
}
