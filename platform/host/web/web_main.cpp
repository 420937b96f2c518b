// The page's launcher: the options from the page's URL query, the page's packed drives and
// font; the run itself is app::Run's (app/run.h), with the page as its window. The page
// checks the query as soon as it has loaded, and runs the demo once the user has started
// it (so that sound may play) and has placed their own files with the functions below,
// and again for "Start again".
#include <emscripten.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "app/run.h"
#include "platform/host/console_font.h"
#include "platform/host/web/user_files.h"
#include "platform/host/web/web_page.h"

namespace {

// Where the page's bundled drives are packed (c/ and d/).
constexpr const char* packedData = "/data";
// The text screen's glyphs, packed with the page (uncompressed: the page has no zlib).
constexpr const char* consoleFontFile = "/fonts/default8x16.psf";

EM_JS(void, page_refuse, (const char* message), { Module.page.refuse(UTF8ToString(message)); });

}  // namespace

extern "C" {

// Why the page's query cannot run (the launcher's reason), or "" when it can.
EMSCRIPTEN_KEEPALIVE const char* taedquen_query_error(const char* query) {
    static std::string error;
    error = app::parsePageQuery(query).error;
    return error.c_str();
}

// One of the emulator's controls (host::RunControl), from the page's buttons.
EMSCRIPTEN_KEEPALIVE void taedquen_run_control(int control) {
    if (control >= 0 && control <= static_cast<int>(host::RunControl::faster)) {
        host::WebPage::queueControl(static_cast<host::RunControl>(control));
    }
}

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
    std::ofstream out(std::string(packedData) + "/c/" + target->drivePath,
                      std::ios::binary | std::ios::trunc);
    out.write(data, size);
    return out.good() ? 0 : -1;
}

// Runs the demo once, from its start to its end (the page has been told the end), and gives
// its exit status. Its waits give the browser control back, so the page calls it as an
// asynchronous function.
EMSCRIPTEN_KEEPALIVE int taedquen_run(const char* query) {
    app::ParseResult parsed = app::parsePageQuery(query);
    if (!parsed.error.empty()) {
        page_refuse(parsed.error.c_str());
        return 2;
    }
    // The page always prints the run's stats line to the browser's console.
    parsed.options.stats = true;

    // No terminal: the console's text goes to the browser's console log, prompts are
    // answered with keys typed into the page, and the host's notes show on the page.
    app::RunHost host;
    host.bundledData = packedData;
    host.consoleFont = consoleFontFile;
    host.readFont = &host::readPlainConsoleFont;
    host.textAlsoOn = "the browser's console";
    host.hostNotesOnStderr = false;
    // The launcher's notes (its early look at the files the demo will read among them) on
    // the page's notes bar too, without the command line's "taedquen: ".
    host.note = [](const std::string& note) {
        std::fprintf(stderr, "%s\n", note.c_str());
        constexpr std::string_view prefix = "taedquen: ";
        host::WebPage::showNote(note.rfind(prefix, 0) == 0 ? note.substr(prefix.size()) : note);
    };
    app::Run run(std::move(parsed.options), std::move(host));
    if (const std::string why = run.prepare(); !why.empty()) {
        page_refuse(why.c_str());
        return 2;
    }
    return run.run();
}

}  // extern "C"
