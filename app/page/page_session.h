// The page's launcher from its load to its close: what lasts from one run to the next (the
// visitor's files on the page's drives, the flights, the page's queued input, the screen reader's
// text) and, while a run goes on, its page, its video and its flight. The functions the page's
// script calls (page_exports.h) work on the one session; nothing else holds state.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "app/page/page_files.h"
#include "app/page/page_flights.h"
#include "platform/host/web/page_input.h"
#include "platform/host/web/page_video.h"
#include "platform/host/web/shown_text.h"
#include "platform/host/web/web_page.h"

namespace app {

struct PageSession {
    PageSession();
    PageSession(const PageSession&) = delete;
    PageSession& operator=(const PageSession&) = delete;

    // Where the page's bundled drives are packed (its c/ and d/), and the text screen's glyphs
    // (uncompressed: the page has no zlib).
    static constexpr const char* packedData = "/data";
    static constexpr const char* consoleFontFile = "/fonts/default8x16.psf";
    // Where a run's flight is recorded (a KeyRecorder's file).
    static constexpr const char* flightFile = "/flight.keys";

    PageFlights flights;
    PageFiles files;
    host::PageInput input;
    host::ShownText shownText;
    // The run going on, while one does.
    host::WebPage* page = nullptr;
    host::PageVideo* video = nullptr;

    // The flight so far, as a key file: the keys the program took, then an end entry where the
    // picture on the canvas is (the run still going), so a replay ends on that picture; after
    // a run, its whole flight.
    std::string flight() const;
};

// Runs the demo once with the query's options: its exit status (2 when the launcher refuses
// them, the page told why).
int runOnPage(PageSession& session, std::string_view query);

}  // namespace app
