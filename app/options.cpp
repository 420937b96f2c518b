/*
 * Turns the launcher's arguments, or the page's query, into one Options value or the reason for
 * refusing. Both ways look a name up in the same table, whose entry says whether a value is
 * needed, why the page refuses it, and which take function checks and stores it. A take function
 * returns an empty string when it accepts. Parsing stops at the first refusal. Once all options
 * are taken, checkTogether weighs those that depend on each other, so the order in which they were
 * given does not matter to it. The help reads the same table.
 */
#include "app/options.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace app {

namespace {

// A frame in 1000 s at the slowest (a frame period stays far inside the machine's clock), a
// microsecond per frame at the fastest short of max.
constexpr double minFramesPerSecond = 0.001;
constexpr double maxFramesPerSecond = 1e6;

// The option as messages show it: with dashes from the command line, as in "--speed", and bare
// from the page's query, as in "speed".
std::string named(const GivenOption& given) {
    return std::string(given.spelled);
}

// A number as the options write one: digits with a point and an exponent, no sign, no hex,
// no blanks. strtod reads it (the page's C++ library has no from_chars for reals) in the C
// locale, which neither launcher changes.
std::optional<double> parseSpeed(std::string_view text) {
    // 0 stands for no limit from here on, and speedText turns it back into "max". A typed 0 cannot
    // be mistaken for it, as it is below the minimum and refused.
    if (text == "max") {
        return 0.0;
    }
    // strtod needs a terminating zero, which a view does not promise.
    const std::string copy(text);
    // strtod alone would also accept leading blanks, a sign, "inf", "nan" and hex. The first
    // character rules out the first four and the character set rules out "0x10"; a minus stays
    // allowed further on for exponents such as "5e-1".
    const bool plain = !copy.empty() &&
                       (std::isdigit(static_cast<unsigned char>(copy[0])) != 0 || copy[0] == '.') &&
                       copy.find_first_not_of("0123456789.eE+-") == std::string::npos;
    char* end = nullptr;
    const double value = plain ? std::strtod(copy.c_str(), &end) : 0.0;
    // The end pointer catches text that is only partly a number: "1e" stops at the e and "1.2.3"
    // at the second point. The range check refuses "1e999", which overflows to infinity, and
    // "1e-10", which is too small.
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
    // An empty value is an empty script, not an error here; the emptiness test also guards the
    // look at the first character.
    if (value.empty() || value[0] != '@') {
        script = value;
        return true;
    }
    // Comes before any file check, so a query cannot find out whether a file exists on the host.
    if (given.spelling == Spelling::pageQuery) {
        error = named(given) + " " + value + ": the page reads no files; give the script itself";
        return false;
    }
    const std::filesystem::path file = value.substr(1);
    std::error_code code;
    // The error code form does not throw. A folder or a pipe is refused as well as a missing path,
    // with the same message.
    if (!std::filesystem::is_regular_file(file, code)) {
        error = named(given) + " " + value + ": no such file";
        return false;
    }
    std::string why;
    if (!host::readKeyFile(file, script, why)) {
        error = named(given) + " " + value + ": " + why;
        return false;
    }
    // Remembered only once the file has been read, and added to the list, since the option may be
    // given more than once with different files.
    files.push_back(file);
    return true;
}

std::string takeDrive(Options& o, const GivenOption& given) {
    const std::string& value = given.value;
    // Three characters are the least that hold a letter, the = and a folder: "C=" is refused,
    // "c=/x" passes. The length is tested first because the other tests index into the value. The
    // casts matter, as isalpha and toupper are undefined for negative char values.
    if (value.size() < 3 || value[1] != '=' ||
        !std::isalpha(static_cast<unsigned char>(value[0]))) {
        return named(given) + " takes X=DIR, a drive letter and a folder: \"" + value + "\"";
    }
    std::filesystem::path folder = value.substr(2);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        return named(given) + " " + value + ": no such folder";
    }
    // Letters are stored in upper case, so c and C name the same drive. Mappings are kept in the
    // order given, and a repeated letter is not merged here.
    o.drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))),
                          folder);
    return {};
}

std::string takeHeadless(Options& o, const GivenOption&) {
    o.headless = true;
    return {};
}

std::string takeSpeed(Options& o, const GivenOption& given) {
    const auto speed = parseSpeed(given.value);
    if (!speed) {
        return named(given) +
               " takes max or a number of frames per second from 0.001 to 1000000: \"" +
               given.value + "\"";
    }
    o.framesPerSecond = *speed;
    // Tells a speed that was asked for from the default of the same value; takeMomentsOptions
    // compares only the former with a saved moment.
    o.speedGiven = true;
    return {};
}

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
    // Repeated options add up: the keys of a later script go after those of an earlier one, in the
    // order given. Nothing is added when the script has an error.
    o.keys.insert(o.keys.end(), script.keys.begin(), script.keys.end());
    return {};
}

std::string takeRecordKeys(Options& o, const GivenOption& given) {
    o.recordKeys = given.value;
    return {};
}

// WHEN=FILE, as --screenshot and --save-moment take it; nothing and why not otherwise.
std::optional<std::pair<host::When, std::string>> whenAndFile(const GivenOption& given,
                                                              std::string_view fileForm,
                                                              std::string& error) {
    const std::string& value = given.value;
    // The first = splits the value, so a file name may hold more of them: "f10=a=b.png" is frame
    // 10 and "a=b.png".
    const auto eq = value.find('=');
    std::string why;
    // Without an = there is no WHEN to parse, and why stays empty; the message then shows just the
    // expected form.
    auto when = eq == std::string::npos ? std::nullopt : host::parseWhen(value.substr(0, eq), &why);
    // Tested only when WHEN is good, so that a bad WHEN keeps its own reason. "f10=" ends here:
    // the = is at 3 and the length is 4.
    if (when && eq + 1 >= value.size()) {
        why = "no FILE after the =";
        when.reset();
    }
    if (!when) {
        // The parser's reason is put after the value when there is one.
        error = named(given) + " takes WHEN=" + std::string(fileForm) + " with WHEN fN or tN: \"" +
                value + "\"" + (why.empty() ? "" : ": " + why);
        return std::nullopt;
    }
    return std::pair{*when, value.substr(eq + 1)};
}

std::string takeScreenshot(Options& o, const GivenOption& given) {
    std::string error;
    const auto taken = whenAndFile(given, "FILE.png", error);
    // whenAndFile fills error only when it gives nothing, so returning error below is right in
    // both cases: empty after a success, the reason otherwise.
    if (taken) {
        o.screenshots.push_back({taken->first, taken->second});
    }
    return error;
}

std::string takeExitAfter(Options& o, const GivenOption& given) {
    std::string why;
    auto when = host::parseWhen(given.value, &why);
    if (!when) {
        return named(given) + " takes fN or tN: " + why;
    }
    // A later --exit-after replaces an earlier one, unlike --screenshot and --save-moment, which
    // collect.
    o.exitAfter = when;
    return {};
}

std::string takeSoundCard(Options& o, const GivenOption& given) {
    std::string why;
    auto card = pc::parseSoundCard(given.value, why);
    if (!card) {
        return named(given) + " " + given.value + ": " + why;
    }
    o.soundCard = *card;
    // As with the speed, marks a card that was asked for, so that the default card does not clash
    // with the one of a resumed moment.
    o.soundCardGiven = true;
    return {};
}

std::string takeStartAt(Options& o, const GivenOption& given) {
    std::string why;
    auto when = host::parseWhen(given.value, &why);
    if (!when) {
        return named(given) + " takes fN or tN: " + why;
    }
    // Whether this clashes with --resume is left to takeMomentsOptions, because --resume may still
    // follow.
    o.startAt = when;
    return {};
}

std::string takeSaveMoment(Options& o, const GivenOption& given) {
    std::string error;
    const auto taken = whenAndFile(given, "FILE", error);
    if (taken) {
        o.saveMoments.push_back({taken->first, taken->second});
    }
    return error;
}

std::string takeResume(Options& o, const GivenOption& given) {
    // A second moment is refused instead of replacing the first, as a second --speed would.
    if (o.resume) {
        return named(given) + " opens one moment; it is given twice";
    }
    const std::filesystem::path file = given.value;
    std::error_code code;
    if (!std::filesystem::is_regular_file(file, code)) {
        return named(given) + " " + given.value + ": no such file";
    }
    std::string text;
    std::string why;
    // A moment file is read by the key files' reader, so whatever that refuses is refused here
    // too, with its reason.
    if (!host::readKeyFile(file, text, why)) {
        return named(given) + " " + given.value + ": " + why;
    }
    host::MomentParse parsed = host::parseMoment(text);
    if (!parsed.error.empty()) {
        return named(given) + " " + given.value + ": " + parsed.error;
    }
    // The path is kept for the messages of takeMomentsOptions. The moment's speed and card are not
    // copied yet: a --speed or --sound-card later on the line would overwrite them before they
    // could be compared.
    o.resumeFile = file;
    o.resume = std::move(parsed.moment);
    return {};
}

std::string takeAudioOut(Options& o, const GivenOption& given) {
    o.audioOut = given.value;
    return {};
}

std::string takeRecord(Options& o, const GivenOption& given) {
    // --record and --record-lossless share one record and may come in either order; whichever is
    // first creates it, and the other must not reset what is already set.
    if (!o.record) {
        o.record.emplace();
    }
    o.record->file = given.value;
    return {};
}

std::string takeRecordLossless(Options& o, const GivenOption&) {
    if (!o.record) {
        o.record.emplace();
    }
    // Leaves the file name empty when --record has not been seen; if it never comes, checkTogether
    // refuses the set.
    o.record->lossless = true;
    return {};
}

std::string takeWindowSize(Options& o, const GivenOption& given) {
    auto size = host::parsePixelSize(given.value);
    if (!size) {
        return named(given) + " takes WxH in pixels, each side 1 to 16384, e.g. 1280x960: \"" +
               given.value + "\"";
    }
    // Left unset when the option is not given, which is how a default size can be told from a
    // chosen one.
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
        return named(given) + " takes auto, integer or aspect: \"" + given.value + "\"";
    }
    o.window.scaling = *scaling;
    return {};
}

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
// name, what it needs, an empty value as none, why not in the page, its help, take.
constexpr OptionSpec table[] = {
    {"drive", "X=DIR", false, "the page has its own drives: pick or drop your SetupC.ini, models and music on it instead",
     {"X=DIR", "map DOS drive X to the host folder DIR (repeatable)",
      "; C: and D: are the bundled data unless mapped"},
     {}, {}, takeDrive},
    {"headless", "", false, "the page always shows the picture",
     {"", "no window, no audio device; machine time as fast as the host allows",
      ": the same machine time as in the window, which only keeps it to the host's clock, "
      "so that a run is the same for the same keys"},
     {}, {}, takeHeadless},
    {"speed", "N or max", false, "",
     {"N|max", "frames per second the machine allows (default 70)",
      ": the frame loop's pace, 0.001 to 1000000, or `max`, no limit"},
     {}, {}, takeSpeed},
    {"keys", "a script", false, "",
     {"SCRIPT",
      "keystrokes for the BIOS buffer, `WHEN:KEY,...`: WHEN `fN` (before frame N's key poll) or "
      "`tN` (at N ms of machine time); KEY `F1`..`F12`, `Up`, `Down`, `Left`, `Right`, `KP+`, "
      "`KP-`, `KP0`..`KP9`, `Enter`, `Space`, `Esc`, `Pause`, a letter or a digit, with optional "
      "`Shift+`, `Ctrl+` or `Alt+`, or a key word in hex (`0x2C7A`); keys for the title screens "
      "at `t1000` or later; `WHEN:end` ends the run at WHEN",
      ". N is at most 9223372036854 (about 292 years); `Pause` is the PC's Pause key. The "
      "start-up pause takes the first key waiting at its end (0.9 s of machine time), hence "
      "`t1000`; a key stays in the buffer (15 at most, as on a PC) until the demo takes one. "
      "`WHEN:end` is no key: it ends the run as `--exit-after WHEN` does. A time may be exact "
      "to the nanosecond and name one of the machine's service points at that time, as "
      "`--record-keys` writes it (`t1000.734512/2`: the third there); `t1000` is the first at "
      "or after 1,000 ms, the same machine time in the window and the page as headless"},
     {"@FILE", "the key script in FILE, 16 MiB at most",
      ": entries separated by commas or line ends; `#` starts a comment to the line's end"},
     {"SCRIPT|@URL", "keystrokes for the BIOS buffer, as `--keys` takes them (a `+` stays a plus), "
                     "or a key file of the page's own site"},
     takeKeys},
    {"record-keys", "FILE", true, "the page writes no files",
     {"FILE", "write the keys the machine took to FILE, for `--keys @FILE`",
      " to replay: a key script of one entry a line, `fN` for the frame whose key poll took "
      "it, otherwise where it was typed, exact (`t1018.256113/1`; the Pause key and the key "
      "that ends its hold too), and `WHEN:end` where a signal, a closed window or "
      "`--exit-after` ended the run, with how in a comment (`t61233.18/2:end  # ended by "
      "SIGTERM`; `f812:end` for an end at a frame's copy); the replay takes the same keys at "
      "the same points and ends there"},
     {}, {}, takeRecordKeys},
    {"screenshot", "WHEN=FILE.png", false, "the page writes no files (its Screenshot button saves what the display shows)",
     {"WHEN=FILE.png", "save what the VGA holds at WHEN as PNG (repeatable)",
      ": `fN` after frame N, `tN` at N ms of machine time; at the mode's own resolution, also a "
      "picture half drawn, where the window and `--record` show the picture of the last vertical "
      "retrace"},
     {}, {}, takeScreenshot},
    {"exit-after", "fN or tN", false, "",
     {"WHEN", "end the program at WHEN, as Ctrl+C does"},
     {}, {"WHEN", "end the program at WHEN, as `--exit-after` takes it"}, takeExitAfter},
    {"start-at", "fN or tN", false, "the page writes no outputs that could begin later",
     {"WHEN", "begin every output at the moment WHEN: `fN` (once frame N is copied) or `tN`",
      "; the run goes there unseen, as fast as the host allows. `--record` and `--audio-out` "
      "then hold what the whole run's would hold from that moment on (a clip: `--keys "
      "@flight.keys --start-at f3000 --exit-after f3700 --record clip.mp4` is those 10 s of the "
      "flight's whole recording, frame for frame and sample for sample); a `--screenshot` due "
      "before it is never taken (exit status 4), one at the moment is; `--record-keys` and "
      "`--stats` still cover the whole run, from its start, where a key file begins"},
     {}, {}, takeStartAt},
    {"save-moment", "WHEN=FILE", false, "the page writes no files",
     {"WHEN=FILE", "save the moment WHEN of the run into FILE, for `--resume FILE` (repeatable)",
      ": a small text file in the key script's syntax (`--keys @FILE` replays its keys), the "
      "keys before the moment, each where it entered the machine, the machine's speed and its "
      "changes, the sound card, and the size and CRC-32 of every file the run opened, by its "
      "DOS path; never written over an existing file (refused at the start, exit status 2)"},
     {}, {}, takeSaveMoment},
    {"resume", "a moment's FILE", true, "the page reads no files of the host's",
     {"FILE", "open a saved moment: the run goes there unseen and holds paused (headless: every "
              "output begins there, as with `--start-at`)",
      ", at the speed and with the sound card it was saved with (another `--speed` or "
      "`--sound-card` is refused), and only where the files it opened are still as they were "
      "(refused, the file named, exit status 2); keys of `--keys` come from the moment on"},
     {}, {}, takeResume},
    {"sound-card", "none or BASE,IRQ,DMA", false, "",
     {"none|BASE,IRQ,DMA", "remove the card, or set its resources (default 220,7,1)",
      ": the base port in hexadecimal, 100 to 3F0, clear of the VGA's 3C0-3DF; the IRQ, 0 to "
      "15 (a card on IRQ 2 is wired to IRQ 9 and served through IRQ 2's vector, as on an AT); "
      "the DMA channel, 0 to 3"},
     {}, {}, takeSoundCard},
    {"audio-out", "FILE.wav", true, "the page writes no files",
     {"FILE.wav", "save the card's output as 8-bit mono WAV at its rate"},
     {}, {}, takeAudioOut},
    {"record", "FILE, e.g. demo.mp4", true, "the page writes no files",
     {"FILE", "a video of what a monitor shows, with sound (ffmpeg)",
      ": 640x480 at 70 frames per second, frame n the picture as it was when the last vertical "
      "retrace at or before n/70 s of machine time began, never one half drawn. The name picks "
      "the container: .mp4, .mkv, .mov and .m4v get H.264 and AAC, .webm VP9 and Opus; an "
      "existing file is replaced. Headless it records in machine time, as fast as the host can "
      "encode; in a window as the demo plays. Without ffmpeg the run does not start (exit "
      "status 2)"},
     {}, {}, takeRecord},
    {"record-lossless", "", false, "the page writes no files",
     {"", "record FFV1 video and FLAC sound into a .mkv FILE",
      ", exact to the pixel and the sample"},
     {}, {}, takeRecordLossless},
    {"window-size", "WxH", false, "the page sizes the picture to fit itself",
     {"WxH", "the window's first inside size, each side 1 to 16384",
      " (default: the largest multiple of 640x480 that fits the desktop)"},
     {}, {}, takeWindowSize},
    {"fullscreen", "", false, "the page's Fullscreen button shows the picture on the whole screen",
     {"", "start fullscreen", " (Alt+Enter switches in the window)"},
     {}, {}, takeFullscreen},
    {"scaling", "auto, integer or aspect", false, "the page sizes the picture to fit itself",
     {"auto|integer|aspect", "how the picture fills the window (default auto)",
      ": `integer`, whole multiples of the picture's width, then 4:3, every column equally "
      "wide; `aspect`, the largest 4:3 area; `auto`, `integer` unless that leaves more than a "
      "third of the window's width empty, then `aspect`"},
     {}, {}, takeScaling},
    {"console-font", "FILE", true, "the page brings its own font",
     {"FILE", "the text screen's PSF1 font, 8x16",
      ", in code page 437 order, gzip-compressed or not (default: console-data's "
      "`default8x16.psf.gz` in the system's console-fonts folder); without a usable one the "
      "launcher says so, the screen shows no letters and the terminal still shows the text"},
     {}, {}, takeConsoleFont},
    {"stats", "", false, "the page always prints the stats line to the browser's console",
     {"", "at exit, print the run's figures to stderr",
      ": frames, machine and host seconds, frames per second, audio blocks, gaps (each break "
      "in the sound while music was due) and late samples (the card's samples by which its "
      "timeline paused), and with an audio device its frames dropped to keep the sound in step "
      "with the picture and its frames played short (silence while sound was due)"},
     {}, {}, takeStats},
    {"help", "", false, "it is the command line's",
     {"", "show this help and exit"},
     {}, {}, takeHelp},
    {"version", "", false, "it is the command line's",
     {"", "show the version and exit"},
     {}, {}, takeVersion},
};
// clang-format on

const OptionSpec* findOption(std::string_view name) {
    // Names are matched whole, without dashes and with case counting, so an abbreviation such as
    // "rec" finds nothing. The pointer given back is into the constant table and stays valid.
    for (const OptionSpec& entry : table) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

std::string needsValue(const OptionSpec& entry, std::string_view spelled) {
    return std::string(spelled) + " needs " + std::string(entry.needs);
}

// The reverse of parseSpeed for messages: 0 gives "max", 70 gives "70", and 1000000 gives "1e+06",
// a form parseSpeed reads as well.
std::string speedText(double framesPerSecond) {
    if (framesPerSecond <= 0) {
        return "max";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", framesPerSecond);
    return text;
}

// A moment opens with the speed and the card it was saved with.
std::string takeMomentsOptions(Options& o) {
    // Must be called only with a moment present, as checkTogether does; the optional is not tested
    // here.
    const host::SavedMoment& m = *o.resume;
    const std::string of = " of " + o.resumeFile.string();
    if (o.startAt) {
        return "--start-at has no place beside --resume, whose outputs begin at the moment" + of;
    }
    // For a moment saved at 35, no --speed is fine and --speed 35 is too, but --speed 70 is
    // refused even though 70 is the default. The values are compared exactly.
    if (o.speedGiven && o.framesPerSecond != m.framesPerSecond) {
        return "--speed " + speedText(o.framesPerSecond) + " is not the speed " +
               speedText(m.framesPerSecond) + " of the moment" + of +
               ", which opens only with its own";
    }
    const pc::SoundCardConfig& card = m.soundCard;
    // Two absent cards are the same whatever their port, IRQ and DMA fields hold; those count only
    // when both are present.
    const bool sameCard =
        o.soundCard.present == card.present &&
        (!card.present || (o.soundCard.base == card.base && o.soundCard.irq == card.irq &&
                           o.soundCard.dma == card.dma));
    if (o.soundCardGiven && !sameCard) {
        return "--sound-card " + pc::soundCardText(o.soundCard) + " is not the card " +
               pc::soundCardText(card) + " of the moment" + of + ", which opens only with its own";
    }
    // Done only after the comparisons, which would otherwise set the moment's values against
    // themselves. From here on the options look as if the moment's speed and card had been given.
    o.framesPerSecond = m.framesPerSecond;
    o.soundCard = card;
    return {};
}

// What only the whole set of options can tell.
std::string checkTogether(Options& o) {
    // The options are not const because a resumed moment writes its speed and card into them.
    if (o.resume) {
        if (std::string why = takeMomentsOptions(o); !why.empty()) {
            return why;
        }
    }
    if (o.record) {
        // Only --record-lossless without --record gets here with no name, since the table makes an
        // empty --record value count as none.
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
        if (entry.notInPage.empty()) {
            names.push_back(entry.name);
        }
    }
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Nothing goes before the first name, " and " before the last and a comma between the
        // others. Of four names, index 3 is the last, as 3 + 1 equals the size.
        list += i == 0 ? "" : i + 1 == names.size() ? " and " : ", ";
        list += names[i];
    }
    return list;
}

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
    // Below any digit's value, so callers can test for a sign of less than zero.
    return -1;
}

// Decodes %XX escapes and leaves a + as it is, where form decoding would make it a space: key
// names such as "KP+" depend on it. Gives nothing for a broken escape.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two characters must follow the percent sign: "%4" has none at i + 2 and fails, "%41" has
        // one and gives 4 * 16 + 1 = 65, the letter A. The low digit is read only when the high
        // one is good, which also keeps the index in range.
        const int high = i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(high * 16 + low);
        // Steps over the two digits; the loop's own step passes the percent sign. Decoded text is
        // not looked at again, so "%2541" gives "%41".
        i += 2;
    }
    return out;
}

}  // namespace

std::span<const OptionSpec> optionTable() {
    return table;
}

// On an error the options may be partly filled, so a caller must look at the error before using
// them.
ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        GivenOption given;
        bool hasValue = false;
        // Splits at the first = only, so "--drive=C=/x" gives the name "--drive" and the value
        // "C=/x". Arguments without leading dashes are not split.
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            given.value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        if (arg == "-h") {
            arg = "--help";
        }
        // A bare word, a single dash option other than -h, and "--" alone all end as unknown. The
        // message quotes the argument as it was typed, not the split name.
        const OptionSpec* entry = arg.rfind("--", 0) == 0 ? findOption(arg.substr(2)) : nullptr;
        if (entry == nullptr) {
            result.error = "unknown option \"" + args[i] + "\"";
            return result;
        }
        given.spelled = arg;
        if (!entry->needs.empty()) {
            // The next argument is the value whatever it looks like, even with leading dashes.
            // Moving i on keeps the loop from reading it as an option.
            if (!hasValue && i + 1 < args.size()) {
                given.value = args[++i];
                hasValue = true;
            }
            // An empty value counts as missing only where the table says so: "--record=" is
            // refused here, while an empty --keys goes on to its take function.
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
    // Has to wait for the last argument, since it compares options with each other and fills in a
    // moment's values.
    result.error = checkTogether(result.options);
    return result;
}

// Splits a query into names and decoded values without looking at the option table, so unknown
// names pass through here. After a bad escape the pairs before it are still in the result, beside
// the error.
QueryPairs pageQueryPairs(std::string_view query) {
    QueryPairs result;
    if (!query.empty() && query.front() == '?') {
        query.remove_prefix(1);
    }
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // The last pair has no & after it; an empty rest then ends the loop.
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        // Skips what a doubled or trailing & leaves behind.
        if (pair.empty()) {
            continue;
        }
        const std::size_t eq = pair.find('=');
        const bool hasValue = eq != std::string_view::npos;
        // Decoding comes after splitting, so an escaped & or = (%26, %3D) stays part of the value.
        // The name is left undecoded.
        auto value = percentDecoded(hasValue ? pair.substr(eq + 1) : std::string_view{});
        if (!value) {
            result.error = "bad percent escape in " + std::string(pair);
            return result;
        }
        // Without an = the position is npos and substr gives the whole pair as the name. hasValue
        // keeps "keys" apart from "keys=", which have the same empty value.
        result.pairs.push_back({std::string(pair.substr(0, eq)), std::move(*value), hasValue});
    }
    return result;
}

ParseResult parsePageOptions(const std::vector<QueryPair>& pairs) {
    ParseResult result;
    for (const QueryPair& pair : pairs) {
        const OptionSpec* entry = findOption(pair.name);
        if (entry == nullptr) {
            result.error =
                "unknown option " + pair.name + " (the page takes " + pageOptionList() + ")";
            return result;
        }
        // Comes before the value is checked, so an option the page cannot take is refused with its
        // reason even when its value is missing too.
        if (!entry->notInPage.empty()) {
            result.error =
                "the page does not take " + pair.name + ": " + std::string(entry->notInPage);
            return result;
        }
        // The command line's rule, except that no following item can supply the value: a needed
        // one must stand in the pair itself.
        if (!entry->needs.empty() &&
            (!pair.hasValue || (entry->emptyIsNone && pair.value.empty()))) {
            result.error = needsValue(*entry, pair.name);
            return result;
        }
        // The page spelling makes keyScriptText refuse an @FILE value, and the bare name makes
        // messages show the option without dashes.
        const GivenOption given{pair.name, pair.value, Spelling::pageQuery};
        if (std::string why = entry->take(result.options, given); !why.empty()) {
            result.error = std::move(why);
            return result;
        }
    }
    result.error = checkTogether(result.options);
    return result;
}

// Splitting and parsing in one call; a bad escape anywhere in the query is reported before any
// option is looked at.
ParseResult parsePageQuery(std::string_view query) {
    QueryPairs split = pageQueryPairs(query);
    if (!split.error.empty()) {
        ParseResult result;
        result.error = std::move(split.error);
        return result;
    }
    return parsePageOptions(split.pairs);
}

}  // namespace app
