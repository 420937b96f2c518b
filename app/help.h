// The help, made from the tables that hold what it tells: the options (app/options.h), the
// demo's keys, the window's keys of the host's actions (platform/host/host_actions.h), a gamepad's
// inputs (platform/host/controls.h) and the exit statuses (app/exit_status.h). --help is made here;
// the manual page's and the documents' tables are made from the same rows (tools/docs), so that
// each is written once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// One row of a table: what to write, press or read, what it does (all that --help says),
// and what the manual page and the documents add after that. Literal text stands in
// backquotes.
struct HelpRow {
    std::string term;
    std::string text;
    std::string more;
};

enum class HelpTable : uint8_t {
    options,       // "--drive X=DIR"
    pageQuery,     // "speed=N|max": the options the page's query takes
    demoKeys,      // the demo's own keys
    windowKeys,    // the keys the window keeps for itself
    gamepad,       // a gamepad's inputs in the window and the page
    exitStatuses,  // "0", "N", "1" ...
};

std::vector<HelpRow> helpRows(HelpTable table);

// --help: at most 80 columns.
std::string usageText();

}  // namespace app
