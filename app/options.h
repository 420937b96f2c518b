// The launcher's options: the machine's, not the program's (the demo takes none). One table
// holds each option's name, what it takes and its help; the command line (--speed 35) and
// the web page's URL query (?speed=35) are two spellings of it, refused with the same
// reasons. Options that make no sense in a page (a file to write, the window's size) are
// refused there, each with why.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/key_script.h"
#include "platform/host/moment_file.h"
#include "platform/host/record/recording_format.h"
#include "platform/host/screenshots.h"
#include "platform/host/window_options.h"
#include "platform/pc/sound_devices.h"

namespace app {

// --save-moment WHEN=FILE.
struct MomentToSave {
    host::When when;
    std::filesystem::path file;
};

struct Options {
    std::vector<std::pair<char, std::filesystem::path>> drives;
    bool headless = false;
    double framesPerSecond = 70.0;  // 0: no limit
    bool speedGiven = false;
    std::vector<host::ScriptedKey> keys;
    std::vector<std::filesystem::path> keyFiles;  // read by --keys @FILE
    std::vector<host::ScreenshotRequest> screenshots;
    std::optional<host::When> exitAfter;
    pc::SoundCardConfig soundCard;
    bool soundCardGiven = false;
    // Where every output begins (--start-at), the moments to save, the moment to open.
    std::optional<host::When> startAt;
    std::vector<MomentToSave> saveMoments;
    std::filesystem::path resumeFile;
    std::optional<host::SavedMoment> resume;
    std::filesystem::path audioOut;    // empty: no capture
    std::filesystem::path recordKeys;  // empty: keys not recorded
    std::optional<host::RecordingSettings> record;
    host::WindowOptions window;
    std::filesystem::path consoleFont;  // empty: the system's default8x16.psf.gz
    bool stats = false;
    bool help = false;
    bool version = false;
};

// How an option was written: --name VALUE (or --name=VALUE) on the command line,
// name=VALUE in the page's query.
enum class Spelling : uint8_t { commandLine, pageQuery };

struct GivenOption {
    std::string_view spelled;  // "--speed", or "speed" in the page's query
    std::string value;
    Spelling spelling = Spelling::commandLine;
};

// One way to write an option, for the help (app/help.h): its value as the help names it
// ("X=DIR"; empty for a flag), what it does (all that --help says) and what the manual
// page and the documents add after that. Literal text stands in backquotes.
struct OptionForm {
    std::string_view value;
    std::string_view text;
    std::string_view more = {};
};

struct OptionSpec {
    std::string_view name;
    // What its value is, said when none comes ("--speed needs N or max"); empty for a flag.
    std::string_view needs;
    // Whether an empty value counts as none (a file name).
    bool emptyIsNone = false;
    // Why the page's query does not take it; empty when it does.
    std::string_view notInPage;
    // Its help; a second way to write it (--keys @FILE) has its own.
    OptionForm form;
    OptionForm otherForm;
    // The page's query's help, where it is not the first form's.
    OptionForm inPage;
    // Takes the value into options; gives why not (naming the option as spelled), or "".
    std::string (*take)(Options& options, const GivenOption& given);
};

// Every option, in the order the help lists them.
std::span<const OptionSpec> optionTable();

struct ParseResult {
    Options options;
    std::string error;  // empty when the options were good
};

// The command line's arguments (without the program's name).
ParseResult parseOptions(const std::vector<std::string>& args);
// The page's URL query, with or without its leading '?'. Percent escapes are decoded; a
// '+' stays a plus (KP+, Shift+A), as the key names need it.
ParseResult parsePageQuery(std::string_view query);

// The query's NAME=VALUE pairs in order, their values decoded; or why not in error.
struct QueryPair {
    std::string name;
    std::string value;
    bool hasValue = false;
};
struct QueryPairs {
    std::vector<QueryPair> pairs;
    std::string error;
};
QueryPairs pageQueryPairs(std::string_view query);
// The options that a query's pairs set, as parsePageQuery takes them.
ParseResult parsePageOptions(const std::vector<QueryPair>& pairs);

}  // namespace app
