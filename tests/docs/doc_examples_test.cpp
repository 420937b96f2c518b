// The documents' examples, as they are written. Every command of their example blocks (the
// fenced blocks of the README and of docs/*.md, the manual page's .EX blocks) and every page
// address with a query in them is in the list below: either run here, in a scratch
// folder, with what it must produce checked, or not run, with why. A command the list does
// not know fails the test, and so does a listed one the documents no longer show: a new or
// changed example is looked at here before it lands.
//
// The scratch folder stands for the source tree's top (build/ and build-install/ are this
// build, so build/app/taedquen is the binary under test) and for an installed system (taedquen on
// PATH, HOME the folder itself); a block's commands run in one shell, one after the other,
// as when pasted into a terminal, with no display and an empty stdin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "tests/host/host_tools.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using host_tests::findTool;
using testing_support::readFile;
using testing_support::ScratchFolder;

// ---- The documents' examples ------------------------------------------------------------

// One command as the shell reads it: a line, with the lines its trailing backslashes join
// and, for a compound (if, for, while, until, case), the lines to its end.
struct Command {
    std::string text;  // as written, to run
    std::string key;   // comments dropped, blanks run together, a compound's lines by \n
};

struct Block {
    std::string where;  // "README.md:123"
    std::vector<Command> commands;
};

bool isWordBreak(char c) {
    return c == ' ' || c == '\t' || c == ';' || c == '&' || c == '|' || c == '(' || c == ')';
}

// A line without its comment, and the change it makes to the depth of compounds.
struct ShellLine {
    std::string code;
    int depth = 0;
};

ShellLine readShellLine(const std::string& line) {
    ShellLine read;
    char quote = 0;
    std::string word;
    auto endWord = [&] {
        if (word == "if" || word == "for" || word == "while" || word == "until" || word == "case") {
            ++read.depth;
        } else if (word == "fi" || word == "done" || word == "esac") {
            --read.depth;
        }
        word.clear();
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote == 0 && c == '#' && word.empty() && (i == 0 || isWordBreak(line[i - 1]))) {
            break;
        }
        read.code += c;
        if (quote != 0) {
            if (c == '\\' && quote == '"' && i + 1 < line.size()) {
                read.code += line[++i];
            } else if (c == quote) {
                quote = 0;
            }
            word += '"';  // a quoted word is no keyword
            continue;
        }
        if (c == '\\' && i + 1 < line.size()) {
            read.code += line[++i];
            word += '\\';
        } else if (c == '\'' || c == '"') {
            quote = c;
            word += '"';
        } else if (isWordBreak(c)) {
            endWord();
        } else {
            word += c;
        }
    }
    endWord();
    return read;
}

std::string blanksTogether(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\t';
        if (blank && (out.empty() || out.back() == ' ')) {
            continue;
        }
        out += blank ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

// The commands of a block's lines (numbered from firstLine in file).
Block commandsOf(const std::vector<std::string>& lines, const std::string& file, int firstLine) {
    Block block{file + ":" + std::to_string(firstLine), {}};
    Command command;
    int depth = 0;
    bool continued = false;
    for (const std::string& line : lines) {
        const ShellLine read = readShellLine(line);
        std::string code = blanksTogether(read.code);
        if (code.empty() && !continued && depth == 0) {
            continue;
        }
        const bool continues = code.ends_with('\\');
        if (continues) {
            code = blanksTogether(code.substr(0, code.size() - 1));
        }
        command.text += line + "\n";
        command.key += (command.key.empty() ? "" : continued ? " " : "\n") + code;
        depth += read.depth;
        continued = continues;
        if (!continued && depth <= 0) {
            block.commands.push_back(std::move(command));
            command = {};
            depth = 0;
        }
    }
    if (!command.key.empty()) {
        block.commands.push_back(std::move(command));
    }
    return block;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A Markdown document's fenced blocks, whatever their language: each line of one is a
// command.
std::vector<Block> markdownBlocks(const std::string& text, const std::string& file) {
    std::vector<Block> blocks;
    const auto lines = linesOf(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with("```")) {
            continue;
        }
        const std::size_t first = i + 1;
        std::vector<std::string> body;
        for (++i; i < lines.size() && !lines[i].starts_with("```"); ++i) {
            body.push_back(lines[i]);
        }
        blocks.push_back(commandsOf(body, file, static_cast<int>(first + 1)));
    }
    return blocks;
}

// A line of the manual page's text as the reader sees it: roff's escapes undone. An escape
// this does not know is kept whole, so that its command is not known either.
std::string unescapedRoff(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        const char next = line[i + 1];
        if (next == '-' || next == '\\' || next == ' ') {
            out += next;
        } else if (next == 'e') {
            out += '\\';
        } else if (next == '&') {
        } else if (next == 'f' && i + 2 < line.size()) {
            ++i;  // a change of font: \fB, \fI, \fR, \fP
        } else if (next == '(' && line.compare(i + 2, 2, "aq") == 0) {
            out += '\'';
            i += 2;
        } else if (next == '(' && line.compare(i + 2, 2, "dq") == 0) {
            out += '"';
            i += 2;
        } else if (next == '(' && line.compare(i + 2, 2, "ti") == 0) {
            out += '~';
            i += 2;
        } else {
            out += line.substr(i, 2);
        }
        ++i;
    }
    return out;
}

// The manual page's example blocks: .EX to .EE.
std::vector<Block> manualBlocks(const std::string& text) {
    std::vector<Block> blocks;
    const auto lines = linesOf(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != ".EX") {
            continue;
        }
        const std::size_t first = i + 1;
        std::vector<std::string> body;
        for (++i; i < lines.size() && lines[i] != ".EE"; ++i) {
            if (!lines[i].starts_with(".\\\"")) {
                body.push_back(unescapedRoff(lines[i]));
            }
        }
        blocks.push_back(commandsOf(body, "taedquen.6", static_cast<int>(first + 1)));
    }
    return blocks;
}

// A Markdown document's page addresses that carry a query (`http://...?...`), as blocks of
// one.
std::vector<Block> pageAddresses(const std::string& text, const std::string& file) {
    std::vector<Block> blocks;
    const auto lines = linesOf(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        for (auto at = line.find("`http"); at != std::string::npos;
             at = line.find("`http", at + 1)) {
            const auto end = line.find('`', at + 1);
            const std::string address = line.substr(at + 1, end - at - 1);
            if (end != std::string::npos && address.find('?') != std::string::npos) {
                blocks.push_back({file + ":" + std::to_string(n + 1), {{address + "\n", address}}});
            }
        }
    }
    return blocks;
}

// The README, FAITHFULNESS.md and docs/*.md, by their names from the top of the tree.
std::vector<std::string> markdownDocuments() {
    const fs::path top = TAEDQUEN_SOURCE_DIR;
    std::vector<std::string> names = {"README.md", "FAITHFULNESS.md"};
    for (const auto& entry : fs::directory_iterator(top / "docs")) {
        if (entry.path().extension() == ".md") {
            names.push_back("docs/" + entry.path().filename().string());
        }
    }
    std::sort(names.begin() + 2, names.end());
    return names;
}

std::vector<Block> documentedExamples() {
    const fs::path top = TAEDQUEN_SOURCE_DIR;
    std::vector<Block> blocks;
    for (const std::string& name : markdownDocuments()) {
        const std::string text = readFile(top / name);
        for (std::vector<Block> found : {markdownBlocks(text, name), pageAddresses(text, name)}) {
            for (Block& block : found) {
                blocks.push_back(std::move(block));
            }
        }
    }
    for (Block& block : manualBlocks(readFile(top / "docs/taedquen.6"))) {
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// ---- Running them -----------------------------------------------------------------------

struct Ran {
    int status = -1;  // -1: not run
    std::string out;
    std::string err;
};

// Far beyond what any example takes (the recordings take seconds), so that only one that
// never ends reaches it.
constexpr int longestBlockSeconds = 600;

// A scratch folder laid out as the examples expect it.
class ExampleFolder {
  public:
    ExampleFolder() {
        fs::create_directories(tools());
        fs::create_symlink(TAEDQUEN_BUILD_DIR, path() / "build");
        fs::create_symlink(TAEDQUEN_BUILD_DIR, path() / "build-install");
        fs::create_symlink(testing_support::binaryPath(), tools() / "taedquen");
    }
    const fs::path& path() const { return scratch_.path(); }
    fs::path tools() const { return path() / ".doc-test"; }
    fs::path write(const std::string& relative, std::string_view bytes) const {
        return scratch_.write(relative, bytes);
    }

    // Runs the commands (those with run set) in one shell, each one's stdout, stderr and
    // status apart; gives them in order (the others not run).
    std::vector<Ran> run(const std::vector<Command>& commands, const std::vector<bool>& runs) {
        std::string script = "unset DISPLAY WAYLAND_DISPLAY\n";
        for (std::size_t i = 0; i < commands.size(); ++i) {
            if (!runs[i]) {
                continue;
            }
            const std::string to = "'" + (tools() / std::to_string(i)).string();
            script += "{ " + commands[i].text + "} >" + to + ".out' 2>" + to + ".err'; echo $? >" +
                      to + ".status'\n";
        }
        const fs::path file = tools() / "script.sh";
        write(".doc-test/script.sh", script);
        // An example that never ends (a run without its end) fails here rather than hold
        // the suite: timeout ends the shell's whole process group, the runs in it too.
        const char* path = std::getenv("PATH");
        const auto shell = host_tests::runProcess(
            {"timeout", "--kill-after=10", std::to_string(longestBlockSeconds), "/bin/sh",
             file.string()},
            this->path(),
            {{"HOME", this->path().string()},
             {"PATH", tools().string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")}});
        EXPECT_NE(shell.status, 124) << "not ended after " << longestBlockSeconds << " s";
        EXPECT_EQ(shell.status, 0) << shell.out << shell.err;
        std::vector<Ran> ran(commands.size());
        for (std::size_t i = 0; i < commands.size(); ++i) {
            if (!runs[i]) {
                continue;
            }
            const fs::path to = tools() / std::to_string(i);
            const std::string status = readFile(to.string() + ".status");
            ran[i].status = status.empty() ? -1 : std::stoi(status);
            ran[i].out = readFile(to.string() + ".out");
            ran[i].err = readFile(to.string() + ".err");
        }
        return ran;
    }

  private:
    ScratchFolder scratch_;
};

// Whether the launcher said nothing of its own on stderr (its lines start "taedquen:").
bool launcherSaidNothing(const Ran& ran) {
    return ran.err.find("taedquen:") == std::string::npos;
}

void expectPng(const fs::path& file, int width, int height) {
    const auto picture = host_tests::readPng(file);
    ASSERT_TRUE(picture) << file << " was not written";
    EXPECT_EQ(picture->width, width) << file;
    EXPECT_EQ(picture->height, height) << file;
}

// A recording of the title sequence and 30 s of the scene: 640x480 video with sound,
// 59.1 s of titles (both title keys at t1000) and 2100 frames at 70 per second.
void expectRecordingOfTitlesAndHalfAMinute(const fs::path& file) {
    ASSERT_TRUE(fs::exists(file)) << file;
    const auto probe = host_tests::runProcess(
        {"ffprobe", "-v", "error", "-show_entries",
         "format=duration:stream=codec_type,width,height", "-of", "default=nw=1", file.string()},
        file.parent_path());
    ASSERT_EQ(probe.status, 0) << probe.err;
    EXPECT_NE(probe.out.find("codec_type=video\nwidth=640\nheight=480\n"), std::string::npos)
        << probe.out;
    EXPECT_NE(probe.out.find("codec_type=audio\n"), std::string::npos) << probe.out;
    const auto at = probe.out.find("duration=");
    ASSERT_NE(at, std::string::npos) << probe.out;
    const double seconds = std::stod(probe.out.substr(at + 9));
    EXPECT_GT(seconds, 88.5) << probe.out;
    EXPECT_LT(seconds, 90.5) << probe.out;
}

// The bundled drive C: without its ship model, in folder/name.
void driveWithoutShip(const ExampleFolder& folder, const std::string& name) {
    const fs::path drive = folder.path() / name;
    fs::copy(testing_support::bundledData() / "c", drive, fs::copy_options::recursive);
    fs::remove(drive / "TaEdQuen" / "ship.asc");
}

std::string replaced(std::string text, std::string_view what, std::string_view with) {
    const auto at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what << " in " << text;
    return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

// ---- The list ---------------------------------------------------------------------------

struct Listed {
    std::string_view key;
    std::string_view notRun = {};  // why it is not run here; empty: it is run
};

struct Example {
    const char* name;  // the test's name
    std::vector<Listed> commands;
    // A tool without which the example is skipped.
    const char* needs = nullptr;
    // What the commands not run would have left, for those that follow them.
    std::function<void(ExampleFolder&)> prepare = {};
    // What the commands that ran must have done (given as the block gave them).
    std::function<void(ExampleFolder&, const Block&, const std::vector<Ran>&)> check = {};
};

constexpr std::string_view exitStatusTest =
    "case $status in\n"
    "0) if printf '%s' \"$out\" | grep -q 'CRITCAL ERROR\\|Error\\|not found'; then echo \"the "
    "demo gave up\"\n"
    "else echo \"ended by F10\"; fi ;;\n"
    "1) echo \"an output failed\" ;;\n"
    "2) echo \"the launcher refused\" ;;\n"
    "3) echo \"the launcher ended it: the demo waited for input that nothing would bring\" ;;\n"
    "4) echo \"a screenshot was never taken\" ;;\n"
    "*) echo \"runtime error $status\" ;;\n"
    "esac";

const std::vector<Example>& listedExamples() {
    static const std::vector<Example> examples = {
        {"ScriptsOfTheTree",
         {{"scripts/demo",
           "installs packages with apt-get and builds the Release tree in build-demo/; in a "
           "window it needs a person, and without a display it runs the --record example, run "
           "here"},
          {"scripts/test", "the whole suite, this test among it"}}},

        {"HundredFramesAndAScreenshot",
         {{"build/app/taedquen --headless --keys t1000:Space,t1000:Space,f101:F10 --screenshot "
           "f100=frame100.png"}},
         nullptr,
         {},
         [](ExampleFolder& folder, const Block&, const std::vector<Ran>& ran) {
             EXPECT_EQ(ran[0].status, 0) << ran[0].err;
             EXPECT_TRUE(launcherSaidNothing(ran[0])) << ran[0].err;
             expectPng(folder.path() / "frame100.png", 320, 200);
         }},

        {"FlightRecordedAndReplayed",
         {{"build/app/taedquen --record-keys flight.keys",
           "a flight steered by a person in the window (WindowControls records one there with "
           "xdotool and replays it); its key file is written here as that run writes it"},
          {"build/app/taedquen --headless --keys @flight.keys --screenshot f5000=f5000.png"}},
         nullptr,
         [](ExampleFolder& folder) {
             folder.write("flight.keys",
                          "t2710:Space\nt16420:Space\nf120:Up\nf300:Left\nf800:Z\nf2400:KP+\n"
                          "f5200:end  # ended by closing the window\n");
         },
         [](ExampleFolder& folder, const Block&, const std::vector<Ran>& ran) {
             EXPECT_EQ(ran[1].status, 0) << ran[1].err;
             EXPECT_TRUE(launcherSaidNothing(ran[1])) << ran[1].err;
             expectPng(folder.path() / "f5000.png", 320, 200);
         }},

        {"ExitStatusScript",
         {{"out=$(build/app/taedquen --headless --keys t1000:Space,t1000:Space,f100:F10) ; "
           "status=$?"},
          {exitStatusTest}},
         nullptr,
         {},
         [](ExampleFolder& folder, const Block& block, const std::vector<Ran>& ran) {
             EXPECT_EQ(ran[1].out, "ended by F10\n") << ran[0].err;
             // The script's other ends, each by a run that gives it (all but a runtime
             // error, which no file of a drive gives).
             driveWithoutShip(folder, "no-ship");
             struct End {
                 const char* options;
                 const char* says;
             };
             for (const End& end : {
                      End{"--keys t1000:Space,t1000:Space,f100:F10 --audio-out /dev/full",
                          "an output failed\n"},
                      End{"--speed 1e-10", "the launcher refused\n"},
                      End{"--keys f100:F10",
                          "the launcher ended it: the demo waited for input that nothing would "
                          "bring\n"},
                      End{"--keys t1000:Space,t1000:Space,f100:F10 --screenshot f200=late.png",
                          "a screenshot was never taken\n"},
                      End{"--drive C=no-ship --keys t1000:Space,t1000:Space,f100:F10",
                          "the demo gave up\n"},
                  }) {
                 std::vector<Command> commands = block.commands;
                 commands[0].text = replaced(commands[0].text,
                                             "--headless --keys t1000:Space,t1000:Space,f100:F10",
                                             std::string("--headless ") + end.options);
                 const auto other = folder.run(commands, {true, true});
                 EXPECT_EQ(other[1].out, end.says) << end.options << "\n" << other[1].err;
             }
         }},

        {"RecordingTheTitlesAndHalfAMinute",
         {{"build/app/taedquen --headless --keys t1000:Space,t1000:Space --exit-after f2100 "
           "--record demo.mp4"}},
         "ffprobe",
         {},
         [](ExampleFolder& folder, const Block&, const std::vector<Ran>& ran) {
             EXPECT_EQ(ran[0].status, 0) << ran[0].err;
             EXPECT_TRUE(launcherSaidNothing(ran[0])) << ran[0].err;
             expectRecordingOfTitlesAndHalfAMinute(folder.path() / "demo.mp4");
         }},

        {"InstallingUnderAPrefix",
         {{"cmake -S . -B build-install -DCMAKE_BUILD_TYPE=Release -DTAEDQUEN_TESTS=OFF "
           "-DTAEDQUEN_BENCHMARKS=OFF",
           "a Release build of the whole tree (minutes); the install below installs this "
           "build, which build-install/ is here"},
          {"cmake --build build-install -j", "as the line above"},
          {"cmake --install build-install --prefix ~/.local"}},
         nullptr,
         {},
         [](ExampleFolder& folder, const Block&, const std::vector<Ran>& ran) {
             EXPECT_EQ(ran[2].status, 0) << ran[2].err;
             const fs::path prefix = folder.path() / ".local";
             for (const char* file :
                  {"bin/taedquen", "share/taedquen/c/SetupC.ini", "share/taedquen/d/bp/bgi",
                   "share/man/man6/taedquen.6", "share/doc/taedquen/copyright",
                   "share/doc/taedquen/README.md", "share/doc/taedquen/docs/options.md",
                   "share/applications/taedquen.desktop",
                   "share/icons/hicolor/256x256/apps/taedquen.png"}) {
                 EXPECT_TRUE(fs::exists(prefix / file)) << file;
             }
         }},

        {"DebianPackage",
         {{"cd build-install && cpack",
           "it writes the package into the build folder; Install.TheDebianPackageInstallsAndRuns "
           "makes it from this build with CPack into a scratch folder and installs it"}}},

        {"BuildingByHand",
         {{"scripts/setup --test", "installs packages with apt-get; scripts/test runs it"},
          {"cmake -S . -B build -DCMAKE_BUILD_TYPE=Release",
           "a build of the whole tree (minutes), which scripts/test makes as build-test/"},
          {"cmake --build build -j", "as the line above"},
          {"ctest --test-dir build", "the whole suite, this test among it"}}},

        {"Benchmarks",
         {{"scripts/bench",
           "a Release build in build-bench/ and minutes of timing; figures, not a test"}}},

        {"WindowCpu",
         {{"bench/window_cpu.sh",
           "a Release build in build-bench/ and two minutes of windows on an X server of its "
           "own, timed; figures, not a test"}}},

        {"ManualRecording",
         {{"taedquen --headless --keys t1000:Space,t1000:Space --exit-after f2100 --record "
           "taedquen-demo.mp4"}},
         "ffprobe",
         {},
         [](ExampleFolder& folder, const Block&, const std::vector<Ran>& ran) {
             EXPECT_EQ(ran[0].status, 0) << ran[0].err;
             EXPECT_TRUE(launcherSaidNothing(ran[0])) << ran[0].err;
             expectRecordingOfTitlesAndHalfAMinute(folder.path() / "taedquen-demo.mp4");
         }},

        {"ManualHundredFrames",
         {{"taedquen --headless --keys t1000:Space,t1000:Space,f101:F10 --screenshot "
           "f100=frame100.png"}},
         nullptr,
         {},
         [](ExampleFolder& folder, const Block&, const std::vector<Ran>& ran) {
             EXPECT_EQ(ran[0].status, 0) << ran[0].err;
             EXPECT_TRUE(launcherSaidNothing(ran[0])) << ran[0].err;
             expectPng(folder.path() / "frame100.png", 320, 200);
         }},
    };
    return examples;
}

// Page addresses with a query: the page must take the query, and its options, the same
// spelled on the command line, must reach the scene (machine time is machine time, in the
// page as headless).
constexpr std::string_view pageAddressesListed[] = {
    "http://127.0.0.1:8070/?speed=max&keys=t1000:Space,t1000:Space",
};

// The commands that would run the key: an address's options on the command line.
std::string addressKey(const Block& block) {
    return block.commands.size() == 1 && block.commands[0].key.starts_with("http")
               ? block.commands[0].key
               : std::string();
}

std::vector<std::string> keysOf(const Example& example) {
    std::vector<std::string> keys;
    for (const Listed& listed : example.commands) {
        keys.emplace_back(listed.key);
    }
    return keys;
}

std::vector<std::string> keysOf(const Block& block) {
    std::vector<std::string> keys;
    for (const Command& command : block.commands) {
        keys.push_back(command.key);
    }
    return keys;
}

std::string shown(const std::vector<std::string>& keys) {
    std::string text;
    for (const std::string& key : keys) {
        text += "    " + key + "\n";
    }
    return text;
}

// ---- The tests --------------------------------------------------------------------------

TEST(DocExamples, EveryExampleOfTheDocumentsIsListedAndEveryListedOneIsThere) {
    const std::vector<Block> documented = documentedExamples();
    ASSERT_FALSE(documented.empty());
    std::vector<bool> found(listedExamples().size(), false);
    std::vector<bool> addressFound(std::size(pageAddressesListed), false);
    for (const Block& block : documented) {
        if (const std::string address = addressKey(block); !address.empty()) {
            bool known = false;
            for (std::size_t i = 0; i < std::size(pageAddressesListed); ++i) {
                if (pageAddressesListed[i] == address) {
                    known = addressFound[i] = true;
                }
            }
            EXPECT_TRUE(known) << block.where << ": the page address " << address
                               << " is not listed in pageAddressesListed";
            continue;
        }
        bool known = false;
        for (std::size_t i = 0; i < listedExamples().size(); ++i) {
            if (keysOf(listedExamples()[i]) == keysOf(block)) {
                known = found[i] = true;
            }
        }
        EXPECT_TRUE(known) << block.where << ": a block not in the list; list its commands "
                           << "(run, with what they must produce, or not run, with why):\n"
                           << shown(keysOf(block));
    }
    for (std::size_t i = 0; i < listedExamples().size(); ++i) {
        EXPECT_TRUE(found[i]) << listedExamples()[i].name << " is listed but no document shows:\n"
                              << shown(keysOf(listedExamples()[i]));
    }
    for (std::size_t i = 0; i < std::size(pageAddressesListed); ++i) {
        EXPECT_TRUE(addressFound[i]) << pageAddressesListed[i] << " is listed but not shown";
    }
}

// The extraction itself, on the shapes the documents use.
TEST(DocExamples, ABlockIsReadAsTheShellReadsIt) {
    const Block block =
        commandsOf({"a --x   1   # a comment", "", "b \\", "   --y 2", "v=$(c) ; s=$?",
                    "if [ \"$s\" = 'if' ]; then echo \"# not a comment\"", "else echo fi; fi",
                    "case $s in", "  0) ;;", "  *) echo \"esac\" ;;", "esac", "d"},
                   "X", 1);
    const std::vector<std::string> keys = {
        "a --x 1",
        "b --y 2",
        "v=$(c) ; s=$?",
        "if [ \"$s\" = 'if' ]; then echo \"# not a comment\"\nelse echo fi; fi",
        "case $s in\n0) ;;\n*) echo \"esac\" ;;\nesac",
        "d"};
    EXPECT_EQ(keysOf(block), keys);
    EXPECT_EQ(unescapedRoff("taedquen \\-\\-keys \\fBx\\fR \\e"), "taedquen --keys x \\");
}

class DocExample : public testing::TestWithParam<std::size_t> {};

TEST_P(DocExample, RunsAsWrittenAndDoesWhatItSays) {
    const Example& example = listedExamples()[GetParam()];
    if (example.needs != nullptr && !findTool(example.needs)) {
        GTEST_SKIP() << "needs " << example.needs;
    }
    std::vector<bool> runs;
    for (const Listed& listed : example.commands) {
        runs.push_back(listed.notRun.empty());
        if (!listed.notRun.empty()) {
            std::cout << "not run: " << listed.key << "\n  (" << listed.notRun << ")\n";
        }
    }
    bool shown = false;
    for (const Block& block : documentedExamples()) {
        if (keysOf(block) != keysOf(example)) {
            continue;
        }
        shown = true;
        SCOPED_TRACE(block.where);
        if (std::ranges::none_of(runs, [](bool run) { return run; })) {
            continue;
        }
        ExampleFolder folder;
        if (example.prepare) {
            example.prepare(folder);
        }
        const auto start = std::chrono::steady_clock::now();
        const std::vector<Ran> ran = folder.run(block.commands, runs);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::cout << block.where << " ran in " << took.count() << " s of host time\n";
        if (example.check) {
            example.check(folder, block, ran);
        }
    }
    EXPECT_TRUE(shown) << example.name << ": no document shows it";
}

INSTANTIATE_TEST_SUITE_P(Listed, DocExample,
                         testing::Range<std::size_t>(0, listedExamples().size()),
                         [](const testing::TestParamInfo<std::size_t>& param) {
                             return std::string(listedExamples()[param.param].name);
                         });

// A heading's anchor as GitHub makes it: lower case, blanks as hyphens, other punctuation
// left out.
std::string anchorOf(std::string_view heading) {
    std::string anchor;
    for (const char c : heading) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_') {
            anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (c == ' ') {
            anchor += '-';
        }
    }
    return anchor;
}

std::set<std::string> anchorsOf(const std::string& text) {
    std::set<std::string> anchors;
    for (const std::string& line : linesOf(text)) {
        if (line.starts_with("#")) {
            anchors.insert(anchorOf(line.substr(line.find_first_not_of("# "))));
        }
    }
    return anchors;
}

// Every link from a document to a file of the tree leads to one (and to a heading of it,
// where it names one), and the README links every document of docs/.
TEST(DocExamples, EveryLinkLeadsSomewhereAndTheReadmeLinksEveryDocument) {
    const fs::path top = TAEDQUEN_SOURCE_DIR;
    std::set<fs::path> linkedFromReadme;
    for (const std::string& name : markdownDocuments()) {
        const std::string text = readFile(top / name);
        const fs::path folder = (top / name).parent_path();
        for (std::size_t at = text.find("]("); at != std::string::npos;
             at = text.find("](", at + 2)) {
            const std::size_t end = text.find(')', at);
            const std::string target = text.substr(at + 2, end - at - 2);
            if (target.find("://") != std::string::npos || target.empty()) {
                continue;
            }
            const std::size_t hash = target.find('#');
            const fs::path file = hash == 0 ? top / name : folder / target.substr(0, hash);
            SCOPED_TRACE(name + ": (" + target + ")");
            ASSERT_TRUE(fs::exists(file)) << "no such file";
            if (hash != std::string::npos && file.extension() == ".md") {
                EXPECT_TRUE(anchorsOf(readFile(file)).count(target.substr(hash + 1)))
                    << "no such heading";
            }
            if (name == "README.md") {
                linkedFromReadme.insert(fs::weakly_canonical(file));
            }
        }
    }
    for (const std::string& name : markdownDocuments()) {
        if (name != "README.md") {
            EXPECT_TRUE(linkedFromReadme.count(fs::weakly_canonical(top / name)))
                << name << " is not linked from the README";
        }
    }
}

TEST(DocExamples, APageAddressGoesToTheScene) {
    for (const std::string_view address : pageAddressesListed) {
        SCOPED_TRACE(address);
        const std::string_view query = address.substr(address.find('?'));
        const app::ParseResult parsed = app::parsePageQuery(query);
        ASSERT_EQ(parsed.error, "") << "the page refuses it";
        std::vector<std::string> args = {testing_support::binaryPath().string(), "--headless"};
        std::istringstream pairs{std::string(query.substr(1))};
        for (std::string pair; std::getline(pairs, pair, '&');) {
            ASSERT_EQ(pair.find('%'), std::string::npos) << "spell it without escapes";
            const auto eq = pair.find('=');
            args.push_back("--" + pair.substr(0, eq));
            if (eq != std::string::npos) {
                args.push_back(pair.substr(eq + 1));
            }
        }
        ExampleFolder folder;
        for (const char* more : {"--exit-after", "f1", "--screenshot", "f1=scene.png"}) {
            args.emplace_back(more);
        }
        const auto run = host_tests::runProcess(args, folder.path());
        EXPECT_EQ(run.status, 0) << run.err;
        expectPng(folder.path() / "scene.png", 320, 200);
    }
}

}  // namespace
