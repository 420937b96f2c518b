// The page's runs: the options from the page's URL query, the page's packed drives and font;
// the run itself is app::Run's (app/run.h), with the page as its window.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/page/page_session.h"
#include "app/run.h"
#include "platform/graph/graph_observer.h"
#include "platform/host/console_font.h"
#include "platform/host/key_recorder.h"
#include "platform/host/key_script.h"
#include "platform/host/web/page_script.h"
#include "platform/host/web/web_audio.h"

namespace app {

namespace {

// The console's text on the browser's console log, and to the page's screen reader.
class PageConsole : public pc::Console {
  public:
    explicit PageConsole(host::ShownText& shownText) : shownText_(shownText) {}
    void write(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stdout);
        shownText_.consoleWrote(text);
    }
    // Lines come as keys typed into the page.
    Input takeLine(std::string&) override { return Input::ended; }

  private:
    host::ShownText& shownText_;
};

// The session's run pointers, set for the run and cleared on every way out of it.
class RunGoingOn {
  public:
    RunGoingOn(PageSession& session, host::PageVideo& video) : session_(session) {
        session_.video = &video;
    }
    ~RunGoingOn() {
        session_.page = nullptr;
        session_.video = nullptr;
        graph::setObserver({});
    }
    RunGoingOn(const RunGoingOn&) = delete;
    RunGoingOn& operator=(const RunGoingOn&) = delete;

  private:
    PageSession& session_;
};

}  // namespace

PageSession::PageSession()
    : files({{'C', std::string(packedData) + "/c"}, {'D', std::string(packedData) + "/d"}}),
      input({.typed = &host::script::controlTyped,
             .down = &host::script::controlsDown,
             .came = &host::script::wake}),
      shownText([](const std::string& line) { host::script::say(line); }) {}

std::string PageSession::flight() const {
    std::ifstream in(flightFile, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (page == nullptr) {
        return text;
    }
    return text + host::keyScriptEnd(page->pictureMoment()) +
           "  # the page's picture when the flight was saved\n";
}

int runOnPage(PageSession& session, std::string_view query) {
    ParseResult parsed = session.flights.runOptions(query);
    if (!parsed.error.empty()) {
        host::script::refuse(parsed.error);
        return 2;
    }
    // The page always prints the run's stats line to the browser's console.
    parsed.options.stats = true;
    // A key script's end holds the page's machine on the flight's last picture instead.
    std::vector<host::When> flightEnds;
    std::erase_if(parsed.options.keys, [&](const host::ScriptedKey& key) {
        if (key.end) {
            flightEnds.push_back(key.when);
        }
        return key.end;
    });

    // No terminal: the console's text goes to the browser's console log, prompts are answered
    // with keys typed into the page, and the host's notes show on the page.
    RunHost host;
    host.bundledData = PageSession::packedData;
    host.consoleFont = PageSession::consoleFontFile;
    host.readFont = &host::readPlainConsoleFont;
    host.textAlsoOn = "the browser's console";
    host.hostNotesOnStderr = false;
    host.hostFilesInNotes = false;
    PageConsole console(session.shownText);
    host.console = &console;
    // The launcher's notes (its early look at the files the demo will read among them) on the
    // page's notes too, without the command line's "taedquen: ".
    host.note = [](const std::string& note) {
        std::fprintf(stderr, "%s\n", note.c_str());
        constexpr std::string_view prefix = "taedquen: ";
        host::script::note(note.starts_with(prefix) ? note.substr(prefix.size()) : note);
    };
    host.openLiveFrontend = [&session, &flightEnds](const host::WindowOptions&, std::string&) {
        session.input.reset();
        auto page = std::make_unique<host::WebPage>(session.input, session.shownText,
                                                    std::move(flightEnds));
        session.page = page.get();
        return std::unique_ptr<host::LiveFrontend>(std::move(page));
    };
    host.openSpeakers = [&session](pc::SoundOutput& output, const pc::Clock&, std::string&) {
        // At most a batch of sound in each of the browser's turns, as the run's page counts them.
        auto turns = [&session] {
            return session.page != nullptr ? session.page->browserTurns() : 0;
        };
        return std::unique_ptr<host::AudioDeviceFrontend>(
            std::make_unique<host::WebAudio>(output, std::move(turns)));
    };
    Run run(std::move(parsed.options), std::move(host));
    if (const std::string why = run.prepare(); !why.empty()) {
        session.page = nullptr;
        host::script::refuse(why);
        return 2;
    }
    // The page's video, which the visitor starts and stops.
    host::PageVideo video(run.machine(), run.cardSound());
    run.machine().addFrontend(&video);
    RunGoingOn going(session, video);
    // The page's flight: every key the program takes, as --record-keys writes them.
    std::string whyNot;
    auto flight = host::KeyRecorder::create(PageSession::flightFile, run.machine(), whyNot);
    if (!flight) {
        run.machine().addHostNote("the flight cannot be recorded: " + whyNot);
    }
    graph::setObserver([&session](const graph::Operation& operation) {
        if (operation.kind == graph::Operation::Kind::outText) {
            session.shownText.drawn(operation.text);
        }
    });
    const int status = run.run();
    if (flight) {
        flight->finish();
    }
    return status;
}

}  // namespace app
