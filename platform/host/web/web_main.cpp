// The page's launcher: builds the emulated PC from the page's URL query, attaches the
// page's frontends and runs the demo on it. The page calls main once the user has started
// it (so that sound may play) and has placed their own files with the functions below.
#include <emscripten.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/program.h"
#include "platform/host/console_font.h"
#include "platform/host/scripted_input.h"
#include "platform/host/stats.h"
#include "platform/host/web/page_query.h"
#include "platform/host/web/user_files.h"
#include "platform/host/web/web_audio.h"
#include "platform/host/web/web_page.h"
#include "platform/pc/machine.h"
#include "platform/pc/sound_devices.h"

namespace {

// Where the page's bundled drives are packed.
constexpr const char* driveC = "/data/c";
constexpr const char* driveD = "/data/d";
// The text screen's glyphs, packed with the page (uncompressed: the page has no zlib).
constexpr const char* consoleFontFile = "/fonts/default8x16.psf";

EM_JS(void, page_program_ended, (int status), { Module.page.programEnded(status); });
EM_JS(void, page_refuse, (const char* message), { Module.page.refuse(UTF8ToString(message)); });

}  // namespace

extern "C" {

// The DOS path that a file of this name replaces, or "" when the demo does not read it.
EMSCRIPTEN_KEEPALIVE const char* taedquen_user_file_target(const char* name) {
    static std::string path;
    const auto target = host::userFileTarget(name);
    path = target ? target->dosPath : "";
    return path.c_str();
}

// Writes the user's file over the bundled one it replaces; 0 on success.
EMSCRIPTEN_KEEPALIVE int taedquen_place_user_file(const char* name, const char* data, int size) {
    const auto target = host::userFileTarget(name);
    if (!target || size < 0) {
        return -1;
    }
    std::ofstream out(std::string(driveC) + "/" + target->drivePath,
                      std::ios::binary | std::ios::trunc);
    out.write(data, size);
    return out.good() ? 0 : -1;
}

}  // extern "C"

int main(int argc, char** argv) {
    const host::PageQueryParse parsed = host::parsePageQuery(argc > 1 ? argv[1] : "");
    if (!parsed.error.empty()) {
        page_refuse(parsed.error.c_str());
        return 2;
    }
    const host::PageOptions& options = parsed.options;

    pc::MachineConfig config;
    config.clock = pc::Clock::Kind::real;
    config.framesPerSecond = options.framesPerSecond;
    pc::Machine machine(config);
    machine.clock().setHostSleep(&host::WebPage::sleepInBrowser);
    machine.files().mapDrive('C', driveC);
    machine.files().mapDrive('D', driveD);
    std::ifstream fontIn(consoleFontFile, std::ios::binary);
    const std::vector<uint8_t> fontBytes((std::istreambuf_iterator<char>(fontIn)),
                                         std::istreambuf_iterator<char>());
    std::string fontTrouble;
    if (auto font = host::parsePsf1(fontBytes, fontTrouble)) {
        machine.vga().loadFont(*font);
    } else {
        std::fprintf(stderr, "taedquen: no console font (%s): the text screen shows no letters\n",
                     fontTrouble.c_str());
    }

    pc::SoundDevices sound(machine, options.soundCard);
    host::WebAudio speakers(sound.output());
    machine.addFrontend(&speakers);
    // No terminal: the console's text is mirrored to the browser's console log, and
    // prompts are answered with keys typed into the page.
    host::ScriptedInput input(options.keys, std::nullopt);
    machine.addFrontend(&input);
    host::StatsReport stats;
    machine.addFrontend(&stats);
    host::WebPage page;
    machine.addFrontend(&page);

    int status = 0;
    {
        pc::MachineScope scope(machine);
        try {
            driver::runProgram();
        } catch (const pc::ProgramTermination& end) {
            status = end.status;
        }
    }
    std::fflush(stdout);
    machine.latchEndScreen();
    page.present(machine);
    page_program_ended(status);
    return status;
}
