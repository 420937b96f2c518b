// The page's launcher: the options from the page's URL query, the page's packed drives and
// font; the run itself is app::Run's (app/run.h), with the page as its window. The page
// checks the query as soon as it has loaded, and runs the demo once the user has started
// it (so that sound may play) and has placed their own files with the functions below,
// and again for "Start again".
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/page_files.h"
#include "app/page_query.h"
#include "app/run.h"
#include "platform/graph/graph_observer.h"
#include "platform/host/console_font.h"
#include "platform/host/display_scaling.h"
#include "platform/host/host_actions.h"
#include "platform/host/key_recorder.h"
#include "platform/host/key_script.h"
#include "platform/host/web/json_text.h"
#include "platform/host/web/page_video.h"
#include "platform/host/web/user_files.h"
#include "platform/host/web/web_page.h"
#include "platform/host/window_title.h"

namespace {

// Where the page's bundled drives are packed (c/ and d/).
constexpr const char* packedData = "/data";
// The text screen's glyphs, packed with the page (uncompressed: the page has no zlib).
constexpr const char* consoleFontFile = "/fonts/default8x16.psf";

EM_JS(void, page_refuse, (const char* message), { Module.page.refuse(UTF8ToString(message)); });

// The user's files on the page's drives.
app::PageFiles& pageFiles() {
    static app::PageFiles files(
        {{'C', std::string(packedData) + "/c"}, {'D', std::string(packedData) + "/d"}});
    return files;
}

// The console's text on the browser's console log, and to the page's screen reader.
class PageConsole : public pc::Console {
  public:
    void write(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stdout);
        if (host::WebPage* page = host::WebPage::current()) {
            page->shownText().consoleWrote(text);
        }
    }
    // Lines come as keys typed into the page.
    Input takeLine(std::string&) override { return Input::ended; }
};

// The graphics layer's texts to the page's screen reader, as they are drawn.
void tellDrawnTexts(const graph::Operation& operation) {
    if (operation.kind != graph::Operation::Kind::outText) {
        return;
    }
    if (host::WebPage* page = host::WebPage::current()) {
        page->shownText().drawn(operation.text);
    }
}

}  // namespace

extern "C" {

// Why the page's query cannot run (the launcher's reason), or "" when it can.
EMSCRIPTEN_KEEPALIVE const char* taedquen_query_error(const char* query) {
    static std::string error;
    error = app::parsePageQuery(query).error;
    return error.c_str();
}

// What the query sets, for the overlay, as JSON: its lines ("Speed: 140 fps", the flight
// named by flight, the query's keys=@URL, ...) and the speed as the bar shows it.
EMSCRIPTEN_KEEPALIVE const char* taedquen_query_in_force(const char* query, const char* flight) {
    static std::string json;
    const app::ParseResult parsed = app::parsePageQuery(query);
    json = "{\"lines\":" + host::jsonStrings(app::pageQueryInForce(parsed.options, flight)) +
           ",\"speed\":" + host::jsonString(host::speedText(parsed.options.framesPerSecond)) + "}";
    return json.c_str();
}

// Where a picture imageWidth pixels wide goes in a space of the page, in device pixels, by
// the window's own rule (whole multiples where they fill the space well, else the largest
// 4:3 area): x, y, width and height, four ints.
EMSCRIPTEN_KEEPALIVE const int* taedquen_picture_rect(int imageWidth, int spaceWidth,
                                                      int spaceHeight) {
    static std::array<int, 4> rect{};
    const host::DisplayRect r =
        host::displayRect(imageWidth, spaceWidth, spaceHeight, host::Scaling::automatic);
    rect = {r.x, r.y, r.width, r.height};
    return rect.data();
}

// A host action by its name (host_actions.h), from the page's buttons: pressed (down != 0),
// or let go of (a held action). A name the table does not hold does nothing.
EMSCRIPTEN_KEEPALIVE void taedquen_host_action(const char* name, int down) {
    if (name == nullptr) {
        return;
    }
    if (const auto action = host::hostActionNamed(name)) {
        host::WebPage::queueAction({*action, down != 0});
    }
}

// What the demo takes a file of this name for ("setup", "ship", "sp", "music"), or "" when
// the page has to ask the user.
EMSCRIPTEN_KEEPALIVE const char* taedquen_user_file_kind(const char* name) {
    static std::string kind;
    const auto found = host::userFileKindOf(name);
    kind = found ? std::string(host::userFileKindName(*found)) : "";
    return kind.c_str();
}

// The DOS path where the demo reads a file of the kind, by the setup file placed so far.
EMSCRIPTEN_KEEPALIVE const char* taedquen_user_file_place(const char* kind) {
    static std::string place;
    const auto found = host::userFileKindNamed(kind);
    place = found ? pageFiles().placeOf(*found) : "";
    return place.c_str();
}

// The rate the music plays at by the setup file placed so far, samples per second.
EMSCRIPTEN_KEEPALIVE int taedquen_music_rate() {
    return pageFiles().musicRateHz();
}

// Writes the user's file where the demo reads a file of the kind; gives the DOS path, or
// "!" and why not.
EMSCRIPTEN_KEEPALIVE const char* taedquen_place_user_file(const char* kind, const uint8_t* data,
                                                          int size) {
    static std::string placed;
    const auto found = host::userFileKindNamed(kind);
    std::string whyNot = "not a kind of file the demo reads";
    std::optional<std::string> dosPath;
    if (found && size >= 0) {
        dosPath = pageFiles().place(*found, {data, static_cast<std::size_t>(size)}, whyNot);
    }
    placed = dosPath ? *dosPath : "!" + whyNot;
    return placed.c_str();
}

// Puts back the bundled file at a DOS path a user's file was placed at, or every one ("").
EMSCRIPTEN_KEEPALIVE void taedquen_take_back_user_file(const char* dosPath) {
    if (*dosPath == '\0') {
        pageFiles().takeBackAll();
    } else {
        pageFiles().takeBack(dosPath);
    }
}

// What the demo will make of the file placed for the kind, with the files placed so far, as
// JSON: whether it is refused (to be taken back) and the lines to show with it, in the
// launcher's words for a visitor.
EMSCRIPTEN_KEEPALIVE const char* taedquen_file_verdict(const char* kind) {
    static std::string json;
    app::PageFiles::Verdict verdict;
    if (const auto found = host::userFileKindNamed(kind)) {
        verdict = pageFiles().verdict(*found);
    }
    json = std::string("{\"refused\":") + (verdict.refused ? "true" : "false") +
           ",\"lines\":" + host::jsonStrings(verdict.lines) + "}";
    return json.c_str();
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
    host.hostFilesInNotes = false;
    PageConsole console;
    host.console = &console;
    // The launcher's notes (its early look at the files the demo will read among them) on
    // the page's notes bar too, without the command line's "taedquen: ".
    host.note = [](const std::string& note) {
        std::fprintf(stderr, "%s\n", note.c_str());
        constexpr std::string_view prefix = "taedquen: ";
        host::WebPage::showNote(note.rfind(prefix, 0) == 0 ? note.substr(prefix.size()) : note);
    };
    // A key script's end holds the page's machine on the flight's last picture instead.
    std::vector<host::When> flightEnds;
    std::erase_if(parsed.options.keys, [&](const host::ScriptedKey& key) {
        if (key.end) {
            flightEnds.push_back(key.when);
        }
        return key.end;
    });
    host::WebPage::holdAtFlightEnd(std::move(flightEnds));
    app::Run run(std::move(parsed.options), std::move(host));
    if (const std::string why = run.prepare(); !why.empty()) {
        page_refuse(why.c_str());
        return 2;
    }
    // The page's flight: every key the program takes, as --record-keys writes them.
    std::string whyNot;
    auto flight = host::KeyRecorder::create(host::WebPage::flightFile, run.machine(), whyNot);
    if (!flight) {
        run.machine().addHostNote("the flight cannot be recorded: " + whyNot);
    }
    graph::setObserver(&tellDrawnTexts);
    const int status = run.run();
    graph::setObserver({});
    if (flight) {
        flight->finish();
    }
    return status;
}

// The flight so far (the run going on) or the last run's whole flight, as a key file.
EMSCRIPTEN_KEEPALIVE const char* taedquen_flight() {
    static std::string text;
    if (host::WebPage* page = host::WebPage::current()) {
        text = page->flightSoFar();
    } else {
        std::ifstream in(host::WebPage::flightFile, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text.c_str();
}

// The video of the run going on: starts it and gives its sound's rate, or 0 when no run
// goes on.
EMSCRIPTEN_KEEPALIVE int taedquen_video_start() {
    host::PageVideo* video = host::PageVideo::current();
    return video != nullptr ? static_cast<int>(video->start()) : 0;
}

// Ends it: what it holds so far goes to the page, then Module.page.video.end.
EMSCRIPTEN_KEEPALIVE void taedquen_video_stop() {
    if (host::PageVideo* video = host::PageVideo::current()) {
        video->stop();
    }
}

}  // extern "C"
