#include "app/options.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace app {

namespace {

// A frame in 1000 s at the slowest (a frame period stays far inside the machine's clock), a
// microsecond per frame at the fastest short of max.
constexpr double minFramesPerSecond = 0.001;
constexpr double maxFramesPerSecond = 1e6;

std::optional<double> parseSpeed(std::string_view text) {
    if (text == "max") {
        return 0.0;
    }
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() ||
        !(value >= minFramesPerSecond) || value > maxFramesPerSecond) {
        return std::nullopt;
    }
    return value;
}

// The text of --keys: the script itself, or with @FILE the file's contents.
bool keyScriptText(const std::string& value, std::string& script, std::string& error) {
    if (value.empty() || value[0] != '@') {
        script = value;
        return true;
    }
    const std::filesystem::path file = value.substr(1);
    std::error_code code;
    if (!std::filesystem::is_regular_file(file, code)) {
        error = "--keys " + value + ": no such file";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        error = "--keys " + value + ": cannot read it";
        return false;
    }
    script = text.str();
    return true;
}

}  // namespace

std::string usageText() {
    return R"(Usage: taedquen [OPTION]...
Runs the taedquen demo on an emulated DOS PC with VGA and a Sound Blaster card.

  --drive X=DIR            map DOS drive X to the host folder DIR (repeatable);
                           C: and D: default to the bundled data
  --headless               no window and no audio device; virtual clock
  --speed N|max            frames per second the machine allows the frame loop,
                           0.001 to 1000000 (default 70)
  --keys SCRIPT            keystrokes for the BIOS buffer: comma-separated WHEN:KEY,
                           WHEN fN (before frame N's key poll) or tN (at N ms of
                           machine time, N up to 9223372036854), KEY F1..F12, Up,
                           Down, Left, Right, KP+, KP-, KP0..KP9, Enter, Space, Esc,
                           a letter or a digit, with optional Shift+, Ctrl+ or Alt+,
                           or a key word in hex (0x2C7A), or Pause (the PC's Pause
                           key); the start-up pause takes the first key waiting at
                           0.9 s, so title keys go at t1000
  --keys @FILE             the key script in FILE (entries also one a line)
  --record-keys FILE       write every key the program took from the BIOS buffer to
                           FILE as a key script: fN in the frame loop, tN before it;
                           --keys @FILE replays the flight frame for frame
  --screenshot WHEN=FILE   save what the VGA holds at WHEN (fN after frame N, tN at
                           N ms), also a picture half drawn, as a PNG file
                           (repeatable)
  --exit-after WHEN        end the program at WHEN, as Ctrl+C does
  --sound-card none|BASE,IRQ,DMA
                           remove the Sound Blaster card, or set its base port (hex,
                           100 to 3F0 clear of the VGA's 3C0-3DF), IRQ (0 to 15; 2 is
                           wired to 9 as on an AT) and DMA channel (0 to 3) (default
                           220,7,1)
  --audio-out FILE.wav     save the card's output as 8-bit mono WAV at its rate
  --record FILE            save what the monitor shows and the card's sound as a
                           video (.mp4, .mkv, .mov, .m4v or .webm; replaced if it
                           exists) through ffmpeg, 640x480 at 70 frames per second;
                           headless it records in machine time, as fast as it can
  --record-lossless        record FFV1 video and FLAC sound, exact to the pixel
                           and the sample (needs a .mkv FILE)
  --window-size WxH        the window's first inside size, each side 1 to 16384
                           (default: the largest multiple of 640x480 that fits the
                           desktop)
  --fullscreen             start fullscreen (Alt+Enter switches in the window)
  --scaling integer|aspect integer: whole multiples of the picture's width, then 4:3
                           (default); aspect: the largest 4:3 area that fits
  --console-font FILE      the PSF1 font (8x16, code page 437) of the text screen
                           (default: default8x16.psf.gz of console-data in the
                           system's console-fonts folder)
  --stats                  at exit, print frames, machine and host seconds, frames
                           per second, audio blocks, gaps and late samples, and the
                           audio device's dropped and short frames to stderr
  --help                   show this help and exit
  --version                show the version and exit

Keys in the demo: F10 ends it; arrows, Z and X steer the plane; keypad + and - set
the speed of the globe; F8 during the start-up pause holds it; any key passes the two
title screens that wait for one. Pause is the PC's: the program halts (the music
goes on) until the next key, which it does not see.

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

Exit status: 0 on every end of the demo's own (F10, a declined prompt, a fatal
message, a closed window); N after "Runtime error N at ..."; 1 when a recording or
another output failed during the run; 2 for a bad command line or an output that
cannot be made.
)";
}

ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool hasValue = false;
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        auto needValue = [&]() -> bool {
            if (hasValue) {
                return true;
            }
            if (i + 1 >= args.size()) {
                return false;
            }
            value = args[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--stats") {
            o.stats = true;
        } else if (arg == "--drive") {
            if (!needValue())
                return fail("--drive needs X=DIR");
            if (value.size() < 3 || value[1] != '=' ||
                !std::isalpha(static_cast<unsigned char>(value[0]))) {
                return fail("--drive takes X=DIR, a drive letter and a folder: \"" + value + "\"");
            }
            std::filesystem::path folder = value.substr(2);
            std::error_code error;
            if (!std::filesystem::is_directory(folder, error)) {
                return fail("--drive " + value + ": no such folder");
            }
            o.drives.emplace_back(
                static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))), folder);
        } else if (arg == "--speed") {
            if (!needValue())
                return fail("--speed needs N or max");
            auto speed = parseSpeed(value);
            if (!speed)
                return fail(
                    "--speed takes max or a number of frames per second from 0.001 to "
                    "1000000: \"" +
                    value + "\"");
            o.framesPerSecond = *speed;
        } else if (arg == "--keys") {
            if (!needValue())
                return fail("--keys needs a script");
            std::string text;
            std::string error;
            if (!keyScriptText(value, text, error))
                return fail(error);
            auto script = host::parseKeyScript(text);
            if (!script.error.empty())
                return fail("--keys: " + script.error);
            o.keys.insert(o.keys.end(), script.keys.begin(), script.keys.end());
        } else if (arg == "--screenshot") {
            if (!needValue())
                return fail("--screenshot needs WHEN=FILE.png");
            const auto eq = value.find('=');
            std::string why;
            auto when =
                eq == std::string::npos ? std::nullopt : host::parseWhen(value.substr(0, eq), &why);
            if (when && eq + 1 >= value.size()) {
                why = "no FILE after the =";
                when.reset();
            }
            if (!when) {
                return fail("--screenshot takes WHEN=FILE.png with WHEN fN or tN: \"" + value +
                            "\"" + (why.empty() ? "" : ": " + why));
            }
            o.screenshots.push_back({*when, value.substr(eq + 1)});
        } else if (arg == "--sound-card") {
            if (!needValue())
                return fail("--sound-card needs none or BASE,IRQ,DMA");
            std::string why;
            auto card = pc::parseSoundCard(value, why);
            if (!card)
                return fail("--sound-card " + value + ": " + why);
            o.soundCard = *card;
        } else if (arg == "--audio-out") {
            if (!needValue() || value.empty())
                return fail("--audio-out needs FILE.wav");
            o.audioOut = value;
        } else if (arg == "--record-keys") {
            if (!needValue() || value.empty())
                return fail("--record-keys needs FILE");
            o.recordKeys = value;
        } else if (arg == "--record") {
            if (!needValue() || value.empty())
                return fail("--record needs FILE, e.g. demo.mp4");
            if (!o.record)
                o.record.emplace();
            o.record->file = value;
        } else if (arg == "--record-lossless") {
            if (!o.record)
                o.record.emplace();
            o.record->lossless = true;
        } else if (arg == "--window-size") {
            if (!needValue())
                return fail("--window-size needs WxH");
            auto size = host::parsePixelSize(value);
            if (!size)
                return fail(
                    "--window-size takes WxH in pixels, each side 1 to 16384, e.g. 1280x960: \"" +
                    value + "\"");
            o.window.size = size;
        } else if (arg == "--fullscreen") {
            o.window.fullscreen = true;
        } else if (arg == "--scaling") {
            if (!needValue())
                return fail("--scaling needs integer or aspect");
            auto scaling = host::parseScaling(value);
            if (!scaling)
                return fail("--scaling takes integer or aspect: \"" + value + "\"");
            o.window.scaling = *scaling;
        } else if (arg == "--console-font") {
            if (!needValue() || value.empty())
                return fail("--console-font needs FILE");
            o.consoleFont = value;
        } else if (arg == "--exit-after") {
            if (!needValue())
                return fail("--exit-after needs fN or tN");
            std::string why;
            auto when = host::parseWhen(value, &why);
            if (!when)
                return fail("--exit-after takes fN or tN: " + why);
            o.exitAfter = when;
        } else {
            return fail("unknown option \"" + args[i] + "\"");
        }
    }
    if (o.record) {
        if (o.record->file.empty())
            return fail("--record-lossless needs --record FILE.mkv");
        if (auto why = host::checkRecordingName(*o.record); !why.empty())
            return fail(why);
    }
    return result;
}

}  // namespace app
