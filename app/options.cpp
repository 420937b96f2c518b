/*
 * Turns a command line or a web page's query string into one ParseResult, with a single option
 * table behind both. Each table entry holds the option's name, what value it needs, why the page
 * refuses it, its help text and a take function. The two parsers split their input differently,
 * look the name up, check that a value is there and hand it to take, which writes into the shared
 * Options. An empty string from take means success, and the first error stops the parse. Rules
 * that span several options are checked once everything has been read. The help text is put
 * together from the same table.
 */
#include "app/options.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/host/pad_keys.h"

namespace app {

namespace {

// A frame in 1000 s at the slowest (a frame period stays far inside the machine's clock), a
// microsecond per frame at the fastest short of max.
constexpr double minFramesPerSecond = 0.001;
constexpr double maxFramesPerSecond = 1e6;

// Messages repeat the option as it was given: with its dashes from the command line ("--speed"),
// bare from the page ("speed").
std::string named(const GivenOption& given) {
    return std::string(given.spelled);
}

// A number as the options write one: digits with a point and an exponent, no sign, no hex,
// no blanks. strtod reads it (the page's C++ library has no from_chars for reals) in the C
// locale, which neither launcher changes.
std::optional<double> parseSpeed(std::string_view text) {
    // max is stored as 0, which no number can produce because the smallest accepted one is 0.001.
    if (text == "max") {
        return 0.0;
    }
    // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
    const std::string copy(text);
    // The first character keeps out signs, blanks, "inf" and "nan"; the character set keeps out
    // hex, as "0x10" has an x. Signs stay in the set for exponents such as "1e-2".
    const bool plain = !copy.empty() &&
                       (std::isdigit(static_cast<unsigned char>(copy[0])) != 0 || copy[0] == '.') &&
                       copy.find_first_not_of("0123456789.eE+-") == std::string::npos;
    char* end = nullptr;
    const double value = plain ? std::strtod(copy.c_str(), &end) : 0.0;
    // The end check refuses what strtod reads only in part: "1-2" stops at the minus, "1e" at the
    // e, and "." converts nothing at all. A huge "1e999" becomes infinity and fails the upper
    // bound. The tests run left to right, so end is compared only when strtod has set it.
    if (!plain || end != copy.c_str() + copy.size() || !(value >= minFramesPerSecond) ||
        value > maxFramesPerSecond) {
        return std::nullopt;
    }
    return value;
}

// The text of --keys: the script itself, or with @FILE the file's contents (not in the
// page, which reads no files of the host's).
bool keyScriptText(const GivenOption& given, std::string& script, std::string& error,
                   std::vector<std::filesystem::path>& files) {
    const std::string& value = given.value;
    // Only a leading @ names a file; an empty value passes through as an empty script.
    if (value.empty() || value[0] != '@') {
        script = value;
        return true;
    }
    // Refused before the file system is asked anything, so the page gets this reason and not "no
    // such file".
    if (given.spelling == Spelling::pageQuery) {
        error = named(given) + " " + value + ": the page reads no files; give the script itself";
        return false;
    }
    const std::filesystem::path file = value.substr(1);
    std::error_code code;
    // A lone "@" leaves an empty path, which is no regular file and so ends here too.
    if (!std::filesystem::is_regular_file(file, code)) {
        error = named(given) + " " + value + ": no such file";
        return false;
    }
    std::string why;
    if (!host::readKeyFile(file, script, why)) {
        error = named(given) + " " + value + ": " + why;
        return false;
    }
    // Listed only once it has been read; takeKeys passes Options::keyFiles here, so that list
    // names the files whose text was really used.
    files.push_back(file);
    return true;
}

// Splits at the fixed second character, so the folder's own name may hold further = signs:
// "d=/a=b" maps D to "/a=b". Each use adds an entry, in the order given, and a letter given twice
// is kept twice.
std::string takeDrive(Options& o, const GivenOption& given) {
    const std::string& value = given.value;
    // The size test comes first and guards the indexing; it also refuses "D=" with no folder. The
    // cast matters because isalpha is undefined for negative char values.
    if (value.size() < 3 || value[1] != '=' ||
        !std::isalpha(static_cast<unsigned char>(value[0]))) {
        return named(given) + " takes X=DIR, a drive letter and a folder: \"" + value + "\"";
    }
    std::filesystem::path folder = value.substr(2);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        return named(given) + " " + value + ": no such folder";
    }
    o.drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))),
                          folder);
    return {};
}

// The option's argument is unnamed because a switch has no value to read, but it must stay in the
// signature: the table calls every take function the same way.
std::string takeHeadless(Options& o, const GivenOption&) {
    o.headless = true;
    return {};
}

std::string takeSpeed(Options& o, const GivenOption& given) {
    // parseSpeed gives nothing for bad text but 0.0 for max, so the test below is on the optional
    // and not on its number.
    const auto speed = parseSpeed(given.value);
    if (!speed) {
        return named(given) +
               " takes max or a number of frames per second from 0.001 to 1000000: \"" +
               given.value + "\"";
    }
    o.framesPerSecond = *speed;
    return {};
}

// Works in two steps, fetching the text and then parsing it, and adds to Options only when both
// succeed.
std::string takeKeys(Options& o, const GivenOption& given) {
    std::string text;
    std::string error;
    if (!keyScriptText(given, text, error, o.keyFiles)) {
        return error;
    }
    auto script = host::parseKeyScript(text);
    if (!script.error.empty()) {
        return named(given) + ": " + script.error;
    }
    // Appended and not replaced: several --keys options join into one list in the order they were
    // given, without sorting by time here.
    o.keys.insert(o.keys.end(), script.keys.begin(), script.keys.end());
    return {};
}

// No check for an empty name is needed: the table marks this option's empty value as none, and the
// parsers refuse it before calling here.
std::string takeRecordKeys(Options& o, const GivenOption& given) {
    o.recordKeys = given.value;
    return {};
}

// Splits at the first =, so the file name may contain others. "f120=shot.png" has it at index 4:
// "f120" goes to parseWhen and "shot.png" is the file.
std::string takeScreenshot(Options& o, const GivenOption& given) {
    const std::string& value = given.value;
    const auto eq = value.find('=');
    std::string why;
    // Without an = there is no moment to parse; why stays empty and the message below gives just
    // the expected form.
    auto when = eq == std::string::npos ? std::nullopt : host::parseWhen(value.substr(0, eq), &why);
    // For "f120=" eq + 1 is 5, the value's whole size, so no name follows. Resetting when sends
    // this case through the same refusal as a bad moment.
    if (when && eq + 1 >= value.size()) {
        why = "no FILE after the =";
        when.reset();
    }
    if (!when) {
        return named(given) + " takes WHEN=FILE.png with WHEN fN or tN: \"" + value + "\"" +
               (why.empty() ? "" : ": " + why);
    }
    o.screenshots.push_back({*when, value.substr(eq + 1)});
    return {};
}

std::string takeExitAfter(Options& o, const GivenOption& given) {
    std::string why;
    auto when = host::parseWhen(given.value, &why);
    if (!when) {
        return named(given) + " takes fN or tN: " + why;
    }
    // A single moment is kept, so a later --exit-after replaces an earlier one, unlike
    // --screenshot, which collects them.
    o.exitAfter = when;
    return {};
}

// The card's settings are replaced only after the whole value has parsed; a refused one leaves
// them as they were.
std::string takeSoundCard(Options& o, const GivenOption& given) {
    std::string why;
    auto card = pc::parseSoundCard(given.value, why);
    if (!card) {
        return named(given) + " " + given.value + ": " + why;
    }
    o.soundCard = *card;
    return {};
}

std::string takeAudioOut(Options& o, const GivenOption& given) {
    o.audioOut = given.value;
    return {};
}

// Shares Options::record with takeRecordLossless. Whichever option comes first creates it and the
// other fills in its own field, so their order on the command line does not matter.
std::string takeRecord(Options& o, const GivenOption& given) {
    if (!o.record) {
        o.record.emplace();
    }
    o.record->file = given.value;
    return {};
}

std::string takeRecordLossless(Options& o, const GivenOption&) {
    // Creating the record here leaves its file empty until --record comes; checkTogether tells
    // from that emptiness that it never did.
    if (!o.record) {
        o.record.emplace();
    }
    o.record->lossless = true;
    return {};
}

std::string takeWindowSize(Options& o, const GivenOption& given) {
    // The range in the message is the one parsePixelSize is relied on to keep; nothing here checks
    // the sides again.
    auto size = host::parsePixelSize(given.value);
    if (!size) {
        return named(given) + " takes WxH in pixels, each side 1 to 16384, e.g. 1280x960: \"" +
               given.value + "\"";
    }
    o.window.size = size;
    return {};
}

std::string takeFullscreen(Options& o, const GivenOption&) {
    o.window.fullscreen = true;
    return {};
}

std::string takeScaling(Options& o, const GivenOption& given) {
    auto scaling = host::parseScaling(given.value);
    if (!scaling) {
        return named(given) + " takes integer or aspect: \"" + given.value + "\"";
    }
    o.window.scaling = *scaling;
    return {};
}

// Only the name is kept here; the file is not opened while the options are parsed, so a wrong name
// is no parse error.
std::string takeConsoleFont(Options& o, const GivenOption& given) {
    o.consoleFont = given.value;
    return {};
}

std::string takeStats(Options& o, const GivenOption&) {
    o.stats = true;
    return {};
}

std::string takeHelp(Options& o, const GivenOption&) {
    o.help = true;
    return {};
}

std::string takeVersion(Options& o, const GivenOption&) {
    o.version = true;
    return {};
}

// clang-format off
constexpr std::string_view usageHead = R"(Usage: taedquen [OPTION]...
Runs the taedquen demo on an emulated DOS PC with VGA and a Sound Blaster card.

)";

// name, what it needs, an empty value as none, why not in the page, help, take.
constexpr OptionSpec table[] = {
    {"drive", "X=DIR", false, "the page has its own drives: pick or drop your SetupC.ini, models and music on it instead",
     R"(  --drive X=DIR            map DOS drive X to the host folder DIR (repeatable);
                           C: and D: default to the bundled data
)",
     takeDrive},
    {"headless", "", false, "the page always shows the picture",
     R"(  --headless               no window and no audio device; virtual clock
)",
     takeHeadless},
    {"speed", "N or max", false, "",
     R"(  --speed N|max            frames per second the machine allows the frame loop,
                           0.001 to 1000000 (default 70)
)",
     takeSpeed},
    {"keys", "a script", false, "",
     R"(  --keys SCRIPT            keystrokes for the BIOS buffer: comma-separated WHEN:KEY,
                           WHEN fN (before frame N's key poll) or tN (at N ms of
                           machine time, N up to 9223372036854), KEY F1..F12, Up,
                           Down, Left, Right, KP+, KP-, KP0..KP9, Enter, Space, Esc,
                           a letter or a digit, with optional Shift+, Ctrl+ or Alt+,
                           or a key word in hex (0x2C7A), or Pause (the PC's Pause
                           key); the start-up pause takes the first key waiting at
                           0.9 s, so title keys go at t1000; WHEN:end is no key but
                           ends the run at WHEN, as --exit-after does
  --keys @FILE             the key script in FILE (entries also one a line, # starts
                           a comment), 16 MiB at most
)",
     takeKeys},
    {"record-keys", "FILE", true, "the page writes no files",
     R"(  --record-keys FILE       write every key the program took from the BIOS buffer to
                           FILE as a key script: fN in the frame loop, tN before it,
                           and WHEN:end where a signal, a closed window or
                           --exit-after ended the run; --keys @FILE replays the
                           flight frame for frame and ends there
)",
     takeRecordKeys},
    {"screenshot", "WHEN=FILE.png", false, "the page writes no files (its Screenshot button saves what the display shows)",
     R"(  --screenshot WHEN=FILE   save what the VGA holds at WHEN (fN after frame N, tN at
                           N ms), also a picture half drawn, as a PNG file
                           (repeatable)
)",
     takeScreenshot},
    {"exit-after", "fN or tN", false, "",
     R"(  --exit-after WHEN        end the program at WHEN, as Ctrl+C does
)",
     takeExitAfter},
    {"sound-card", "none or BASE,IRQ,DMA", false, "",
     R"(  --sound-card none|BASE,IRQ,DMA
                           remove the Sound Blaster card, or set its base port (hex,
                           100 to 3F0 clear of the VGA's 3C0-3DF), IRQ (0 to 15; 2 is
                           wired to 9 as on an AT) and DMA channel (0 to 3) (default
                           220,7,1)
)",
     takeSoundCard},
    {"audio-out", "FILE.wav", true, "the page writes no files",
     R"(  --audio-out FILE.wav     save the card's output as 8-bit mono WAV at its rate
)",
     takeAudioOut},
    {"record", "FILE, e.g. demo.mp4", true, "the page writes no files",
     R"(  --record FILE            save what the monitor shows and the card's sound as a
                           video (.mp4, .mkv, .mov, .m4v or .webm; replaced if it
                           exists) through ffmpeg, 640x480 at 70 frames per second;
                           headless it records in machine time, as fast as it can
)",
     takeRecord},
    {"record-lossless", "", false, "the page writes no files",
     R"(  --record-lossless        record FFV1 video and FLAC sound, exact to the pixel
                           and the sample (needs a .mkv FILE)
)",
     takeRecordLossless},
    {"window-size", "WxH", false, "the page sizes the picture to fit itself",
     R"(  --window-size WxH        the window's first inside size, each side 1 to 16384
                           (default: the largest multiple of 640x480 that fits the
                           desktop)
)",
     takeWindowSize},
    {"fullscreen", "", false, "the page's Fullscreen button shows the picture on the whole screen",
     R"(  --fullscreen             start fullscreen (Alt+Enter switches in the window)
)",
     takeFullscreen},
    {"scaling", "integer or aspect", false, "the page sizes the picture to fit itself",
     R"(  --scaling integer|aspect integer: whole multiples of the picture's width, then 4:3
                           (default); aspect: the largest 4:3 area that fits
)",
     takeScaling},
    {"console-font", "FILE", true, "the page brings its own font",
     R"(  --console-font FILE      the PSF1 font (8x16, code page 437) of the text screen
                           (default: default8x16.psf.gz of console-data in the
                           system's console-fonts folder)
)",
     takeConsoleFont},
    {"stats", "", false, "the page always prints the stats line to the browser's console",
     R"(  --stats                  at exit, print frames, machine and host seconds, frames
                           per second, audio blocks, gaps and late samples, and the
                           audio device's dropped and short frames to stderr
)",
     takeStats},
    {"help", "", false, "it is the command line's",
     R"(  --help                   show this help and exit
)",
     takeHelp},
    {"version", "", false, "it is the command line's",
     R"(  --version                show the version and exit
)",
     takeVersion},
};

// The newline right after the opening bracket makes the blank line that follows the options.
// usageText cuts this text at the line "Exit status:", so that heading must stay at the start of a
// line.
constexpr std::string_view usageTail = R"(
Keys in the demo: F10 ends it in the scene; during the titles it passes a screen as
any key does, and one pressed while no title screen waits stays in the BIOS buffer
and ends the demo the moment the scene starts. Arrows, Z and X steer the plane;
keypad + and - set the speed of the globe; F8 during the start-up pause holds it;
any key passes the two title screens that wait for one. Pause is the PC's: the
program halts (the music goes on) until the next key, which it does not see. To
leave at any moment, close the window or press Ctrl+C in the terminal.

Messages and prompts appear on the machine's text screen, in the window, and on the
terminal. Answer a prompt by typing into the window, or a line into the terminal
(or piped to stdin). When the demo ends with a message on the screen, the window
stays open showing it until a key is pressed or the window is closed.

The window and --record show what a monitor shows: the picture as it was when the
last vertical retrace began, never one half drawn.

Keys of the window, never seen by the demo:
  Alt+Enter                switch between the window and fullscreen
  F12                      save what the window shows as taedquen-0001.png,
                           taedquen-0002.png, ... in the current folder, and name
                           the moment on stderr (fN: the picture of frame N)
  Alt+Pause                pause the whole machine, its clock and its sound; again
                           to go on
  Alt+F12                  fast-forward: the machine as fast as the host allows, its
                           sound muted; again to go back
  Ctrl+F11                 the machine's speed a step down: 280, 140, 70, 35 frames
                           per second
  Ctrl+F12                 a step up: 35, 70, 140, 280 frames per second, max
The window's title shows the machine's speed and says when the demo waits for a key
("press a key") or an answer ("answer y or n").

Exit status:
  0  every end of the demo's own: F10, a declined prompt, a fatal message, Ctrl+C
     or another end signal, a closed window
  N  after the demo's "Runtime error N at ...": a file or memory operation failed
  1  a recording or another output failed during the run, or the display went
     away (every output finished first)
  2  the launcher refused to start: a bad option, or an output that cannot be made
  3  the launcher ended the run: the demo waited for input that nothing would bring
     (headless, no key due and no terminal to type)
  4  a --screenshot was never taken: the run ended before its moment
)";
// clang-format on

const OptionSpec* findOption(std::string_view name) {
    // Names are compared whole and by case, without their dashes, so no abbreviation matches. The
    // result points into the static table and stays valid for the whole run; null means no such
    // option.
    for (const OptionSpec& entry : table) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

// Joins the spelling with the table's own wording, as in "--speed needs N or max".
std::string needsValue(const OptionSpec& entry, std::string_view spelled) {
    return std::string(spelled) + " needs " + std::string(entry.needs);
}

// What only the whole set of options can tell.
std::string checkTogether(const Options& o) {
    // Runs after the last option, since --record-lossless may stand before the --record it depends
    // on.
    if (o.record) {
        // An empty file can only mean --record-lossless alone, because an empty --record value has
        // already been refused.
        if (o.record->file.empty()) {
            return "--record-lossless needs --record FILE.mkv";
        }
        return host::checkRecordingName(*o.record);
    }
    return {};
}

// The options the page takes, for its refusals: "speed, keys, exit-after and sound-card".
std::string pageOptionList() {
    std::vector<std::string_view> names;
    for (const OptionSpec& entry : table) {
        // An empty refusal text is what marks an option as open to the page, so this list follows
        // the table by itself.
        if (entry.notInPage.empty()) {
            names.push_back(entry.name);
        }
    }
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Nothing goes before the first name, " and " before the last and a comma between the
        // others.
        list += i == 0 ? "" : i + 1 == names.size() ? " and " : ", ";
        list += names[i];
    }
    return list;
}

// Gives 0 to 15 in either letter case ('c' and 'C' are both 12), or -1 for any other character.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Gives nothing if any escape is broken. A + stays a +, not a blank as in form data, so key names
// such as "Shift+F1" can be written plainly.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text, so a closing "%4" is refused. The low digit is
        // read only when the high one was good, which keeps that index in range as well.
        const int high = i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low < 0) {
            return std::nullopt;
        }
        // "%2C" gives 2 * 16 + 12 = 44, a comma. The step of 2 below skips the digits and the
        // loop's own step skips the percent sign.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// The gamepad's table, each input's line as the window's keys have theirs.
std::string gamepadHelp() {
    std::string text =
        "Gamepads in the window, plugged in at any time, through SDL's game controller\n"
        "mappings (SDL's own database; SDL_GAMECONTROLLERCONFIG, or the file that\n"
        "SDL_GAMECONTROLLERCONFIG_FILE names, adds a pad it does not know); held, the\n"
        "steering inputs repeat as a held key does:\n";
    // Effects start at column 27, as the descriptions in the option table do, so both parts of the
    // help line up.
    constexpr std::size_t column = 27;
    constexpr std::size_t width = 84;
    for (const auto& [inputs, effect] : host::padHelpRows()) {
        std::string line = "  " + inputs;
        // At least two blanks must separate inputs and effect. A 15-character line gets 12 blanks;
        // one longer than 25 keeps its line to itself, and the effect starts on the next.
        line += line.size() + 2 <= column ? std::string(column - line.size(), ' ')
                                          : "\n" + std::string(column, ' ');
        // The effect's words, wrapped as the other lines are.
        std::size_t lineStart = line.rfind('\n') + 1;
        std::istringstream words(effect);
        bool first = true;
        for (std::string word; words >> word; first = false) {
            // The extra 1 is the blank before the word: at 80 characters a 3-letter word still
            // fits in 84 and a 4-letter one moves down. The first word never wraps, as that would
            // leave an empty row.
            if (!first && line.size() - lineStart + 1 + word.size() > width) {
                line += "\n" + std::string(column, ' ');
                // The new row begins at its indentation, just after the newline, so the blanks
                // count towards the width.
                lineStart = line.size() - column;
            } else if (!first) {
                line += ' ';
            }
            line += word;
        }
        text += line + "\n";
    }
    return text;
}

}  // namespace

// The span views the static table, so callers may keep it; its order is that of the help.
std::span<const OptionSpec> optionTable() {
    return table;
}

// The order is the heading, each option's help in table order, the keys, the gamepad, then the
// exit status.
std::string usageText() {
    std::string text(usageHead);
    for (const OptionSpec& entry : table) {
        text += entry.help;
    }
    // The gamepad's paragraph, from its table, before the exit status.
    const std::size_t exitAt = usageTail.find("\nExit status:");
    // The newline at exitAt is used twice: it ends this piece as a blank line and opens the last
    // piece as another, so the gamepad's paragraph is set off on both sides. Were the heading
    // gone, the last substr would throw.
    text += usageTail.substr(0, exitAt + 1);
    text += gamepadHelp();
    text += usageTail.substr(exitAt);
    return text;
}

// Expects the arguments without the program's name. On an error, options holds whatever was taken
// before it, so error must be looked at first.
ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        GivenOption given;
        bool hasValue = false;
        // Only the first = splits, and only after a leading "--": "--drive=D=/x" becomes "--drive"
        // with the value "D=/x".
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            given.value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        if (arg == "-h") {
            arg = "--help";
        }
        // Without the dashes nothing is looked up, so a bare "speed" is unknown; so is "--" alone,
        // as no entry has an empty name.
        const OptionSpec* entry = arg.rfind("--", 0) == 0 ? findOption(arg.substr(2)) : nullptr;
        if (entry == nullptr) {
            result.error = "unknown option \"" + args[i] + "\"";
            return result;
        }
        // Set after the value is cut off and -h is expanded, so messages name the plain long
        // option.
        given.spelled = arg;
        if (!entry->needs.empty()) {
            // The next argument is taken whatever it looks like, even with leading dashes, and
            // advancing i keeps it from being read as an option itself.
            if (!hasValue && i + 1 < args.size()) {
                given.value = args[++i];
                hasValue = true;
            }
            // "--record=" is refused here, while "--speed=" goes on to takeSpeed, whose own
            // message names the range.
            if (!hasValue || (entry->emptyIsNone && given.value.empty())) {
                result.error = needsValue(*entry, arg);
                return result;
            }
        }
        if (std::string why = entry->take(result.options, given); !why.empty()) {
            result.error = std::move(why);
            return result;
        }
    }
    result.error = checkTogether(result.options);
    return result;
}

// Takes the query with or without its question mark; an empty one gives the default options.
ParseResult parsePageQuery(std::string_view query) {
    ParseResult result;
    if (!query.empty() && query.front() == '?') {
        query.remove_prefix(1);
    }
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        // Doubled or trailing & signs leave empty pairs, which count for nothing.
        if (pair.empty()) {
            continue;
        }
        const std::size_t eq = pair.find('=');
        const std::string_view name = pair.substr(0, eq);
        const bool hasValue = eq != std::string_view::npos;
        // Decoding comes after the splitting, so an escaped & (%26) or = (%3D) stays part of the
        // value. The name is compared as written, without decoding.
        auto value = percentDecoded(hasValue ? pair.substr(eq + 1) : std::string_view{});
        if (!value) {
            result.error = "bad percent escape in " + std::string(pair);
            return result;
        }
        const OptionSpec* entry = findOption(name);
        if (entry == nullptr) {
            result.error = "unknown option " + std::string(name) + " (the page takes " +
                           pageOptionList() + ")";
            return result;
        }
        // The text is both the mark and the reason. This comes before the check for a value, so a
        // refused option is never first asked for one.
        if (!entry->notInPage.empty()) {
            result.error = "the page does not take " + std::string(name) + ": " +
                           std::string(entry->notInPage);
            return result;
        }
        // A value can come only from the pair itself; there is no next argument to fall back on as
        // on the command line.
        if (!entry->needs.empty() && (!hasValue || (entry->emptyIsNone && value->empty()))) {
            result.error = needsValue(*entry, name);
            return result;
        }
        // The pageQuery mark is what makes keyScriptText refuse @FILE; the other take functions
        // work the same for both callers.
        const GivenOption given{name, std::move(*value), Spelling::pageQuery};
        if (std::string why = entry->take(result.options, given); !why.empty()) {
            result.error = std::move(why);
            return result;
        }
    }
    result.error = checkTogether(result.options);
    return result;
}

}  // namespace app
