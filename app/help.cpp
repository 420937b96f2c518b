/*
 * Turns the tables of options, keys, gamepad inputs and exit statuses into rows of one shape, and
 * lays some of them out as the --help text. A row builder copies its source table into HelpRow
 * values, and helpRows picks the builder by table. usageText goes through helpTable, which asks
 * helpRows for the rows and has helpEntry wrap each one. Backquotes stay in the rows and are
 * dropped only when the --help text is laid out.
 */
#include "app/help.h"

#include <sstream>
#include <string_view>

#include "app/exit_status.h"
#include "app/options.h"
#include "platform/host/controls.h"
#include "platform/host/host_actions.h"

namespace app {

namespace {

// Made of views so that the key table can be a compile-time constant; keyRows copies them into the
// owning strings of a HelpRow.
struct KeyEntry {
    std::string_view key;
    std::string_view text;
    // Continues the text, so it begins with its own space or comma; empty when there is nothing to
    // add.
    std::string_view more;
};

// The demo's own keys, as the program reads them, and the ways to leave it at any moment.
constexpr KeyEntry demoKeys[] = {
    {"F10", "ends the demo in the scene; during the titles it passes a screen",
     " as any key does, and one pressed while no title screen waits stays in the BIOS buffer "
     "and ends the demo the moment the scene starts"},
    {"arrows", "pitch (Up, Down) and roll (Left, Right) the plane",
     " (the keypad's 8, 2, 4 and 6 with Num Lock do the same)"},
    {"Z, X", "turn the plane", ""},
    {"keypad +, -", "the speed of the globe turning under the plane", ""},
    {"F8", "during the start-up pause, holds the program until Enter", ""},
    {"any key", "passes the two title screens that wait for one", ""},
    {"Pause", "the PC's own: the program halts until the next key",
     ", which it does not see; the music goes on"},
    {"Ctrl+C", "in the terminal, or closing the window, ends the demo",
     " at any moment, through its own exit as after F10"},
};

// An option with two forms gives two rows: keys becomes "--keys SCRIPT" and "--keys @FILE".
std::vector<HelpRow> optionRows() {
    std::vector<HelpRow> rows;
    for (const OptionSpec& option : optionTable()) {
        for (const OptionForm& form : {option.form, option.otherForm}) {
            // An empty text marks a form the option does not have, as the second form of most
            // entries.
            if (form.text.empty()) {
                continue;
            }
            std::string term = "--";
            term += option.name;
            if (!form.value.empty()) {
                term += ' ';
                term += form.value;
            }
            rows.push_back({term, std::string(form.text), std::string(form.more)});
        }
    }
    return rows;
}

// Rows for the options the page accepts, written as query pairs without dashes, such as
// "speed=N|max".
std::vector<HelpRow> pageQueryRows() {
    std::vector<HelpRow> rows;
    for (const OptionSpec& option : optionTable()) {
        // A reason for not being in the page is also what makes parsePageOptions refuse the
        // option, so the rows and the parser agree.
        if (!option.notInPage.empty()) {
            continue;
        }
        // The page's own wording wins where there is one; speed has none and falls back to its
        // command line form.
        const OptionForm& form = option.inPage.text.empty() ? option.form : option.inPage;
        std::string term(option.name);
        if (!form.value.empty()) {
            term += '=';
            term += form.value;
        }
        rows.push_back({term, std::string(form.text), std::string(form.more)});
    }
    return rows;
}

// The host actions that have a chord in the window.
std::vector<HelpRow> windowKeyRows() {
    std::vector<HelpRow> rows;
    for (const host::HostActionInfo& info : host::hostActionTable()) {
        // The first window chord decides: an action without one is left out.
        if (!info.window[0].key.empty()) {
            rows.push_back(
                {std::string(info.keys), std::string(info.effect), std::string(info.more)});
        }
    }
    return rows;
}

std::vector<HelpRow> gamepadRows() {
    std::vector<HelpRow> rows;
    for (auto& [inputs, effect] : host::padHelpRows()) {
        rows.push_back({std::move(inputs), std::move(effect), ""});
    }
    return rows;
}

std::vector<HelpRow> keyRows(std::span<const KeyEntry> entries) {
    std::vector<HelpRow> rows;
    for (const KeyEntry& entry : entries) {
        rows.push_back({std::string(entry.key), std::string(entry.text), std::string(entry.more)});
    }
    return rows;
}

std::vector<HelpRow> exitStatusRows() {
    std::vector<HelpRow> rows;
    for (const ExitStatusEntry& entry : exitStatusTable()) {
        rows.push_back(
            {std::string(entry.status), std::string(entry.text), std::string(entry.more)});
    }
    return rows;
}

// ---- --help ------------------------------------------------------------------------------

constexpr std::size_t helpWidth = 80;

// Applied to the text of a row but not to its term, so a term should carry no backquotes if it is
// to look right in --help.
std::string withoutBackquotes(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != '`') {
            out += c;
        }
    }
    return out;
}

// "  TERM" and the text in a column from `column` on, wrapped at the help's width; a term
// that leaves no room before the column has the text start on the next line.
std::string helpEntry(const HelpRow& row, std::size_t column) {
    std::string text = "  ";
    text += row.term;
    // Where the current line begins within text; text.size() - lineStart is then the length of the
    // line so far, in bytes.
    std::size_t lineStart = 0;
    // At least two spaces must part term and text. At column 24, "  --drive X=DIR" has 15
    // characters and gets 9 spaces; "  --screenshot WHEN=FILE.png" has 28, so its text starts on
    // the next line.
    if (text.size() + 2 > column) {
        text += '\n';
        lineStart = text.size();
    }
    // Cannot go below zero: either the check above left room for two spaces, or the line is new
    // and gets the full column.
    text.append(column - (text.size() - lineStart), ' ');
    // Reading word by word makes any run of blanks in the table's text a single space.
    std::istringstream words(withoutBackquotes(row.text));
    bool first = true;
    for (std::string word; words >> word; first = false) {
        // The 1 is the space before the word: a line of 75 takes a word of 4 and ends at 80, while
        // a word of 5 wraps. The first word is exempt, since breaking before it would leave an
        // empty line.
        if (!first && text.size() - lineStart + 1 + word.size() > helpWidth) {
            text += '\n';
            lineStart = text.size();
            text.append(column, ' ');
        } else if (!first) {
            text += ' ';
        }
        text += word;
    }
    return text + "\n";
}

std::string helpTable(std::string_view heading, HelpTable table, std::size_t column) {
    std::string text(heading);
    for (const HelpRow& row : helpRows(table)) {
        text += helpEntry(row, column);
    }
    return text;
}

}  // namespace

// The switch has no default, so a compiler can warn when a new table has no case; the empty result
// after it serves only a value outside the enumeration.
std::vector<HelpRow> helpRows(HelpTable table) {
    switch (table) {
        case HelpTable::options:
            return optionRows();
        case HelpTable::pageQuery:
            return pageQueryRows();
        case HelpTable::demoKeys:
            return keyRows(demoKeys);
        case HelpTable::windowKeys:
            return windowKeyRows();
        case HelpTable::gamepad:
            return gamepadRows();
        case HelpTable::exitStatuses:
            return exitStatusRows();
    }
    return {};
}

// The numbers are the columns where the texts begin. Column 5 is the least that keeps a
// one-character status on its text's line: two spaces, the status, two spaces. Only a row's text
// is printed here, so what a user must know cannot stand in its continuation alone.
std::string usageText() {
    return "Usage: taedquen [OPTION]...\n"
           "Runs the taedquen demo on an emulated DOS PC with VGA and a Sound Blaster card.\n"
           "\n" +
           helpTable("Options:\n", HelpTable::options, 24) + "\n" +
           helpTable("Keys in the demo:\n", HelpTable::demoKeys, 16) + "\n" +
           helpTable("Keys of the window, never seen by the demo:\n", HelpTable::windowKeys, 16) +
           "\n" + helpTable("Exit status (the first that applies):\n", HelpTable::exitStatuses, 5) +
           "\n"
           "Gamepads, prompts, outputs and examples: man taedquen, or the README and docs/.\n";
}

}  // namespace app
