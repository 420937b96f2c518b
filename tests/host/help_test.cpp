// --help, the README and the manual page tell of the same options, the same keys of the
// window and the same inputs of a gamepad, each on a line of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>

#include "platform/host/pad_keys.h"
#include "tests/support/test_machine.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string sourceFile(const char* name) {
    return testing_support::readFile(std::filesystem::path(TAEDQUEN_SOURCE_DIR) / name);
}

struct Listing {
    std::set<std::string> options;
    std::set<std::string> windowKeys;
    std::set<std::string> padInputs;
};

// An option leads its own line of the list ("  --name ..."); the keys of the window and the
// inputs of a gamepad are the lines of their paragraphs ("  Alt+Enter   what it does").
Listing fromHelp(const std::string& help) {
    Listing listing;
    std::set<std::string>* paragraph = nullptr;
    for (const std::string& line : linesOf(help)) {
        if (line.starts_with("  --")) {
            listing.options.insert(line.substr(4, line.find(' ', 4) - 4));
        }
        if (line.starts_with("Keys of the window")) {
            paragraph = &listing.windowKeys;
        } else if (line.starts_with("Gamepads in the window")) {
            paragraph = &listing.padInputs;
        } else if (line.empty()) {
            paragraph = nullptr;
        } else if (paragraph != nullptr && line.starts_with("  ") && line[2] != ' ') {
            paragraph->insert(line.substr(2, line.find("  ", 2) - 2));
        }
    }
    return listing;
}

// The options table's first column names options in backquotes; the window keys' table is
// headed "| window key |", the gamepad's "| gamepad |".
Listing fromReadme(const std::string& readme) {
    Listing listing;
    std::string table;
    for (const std::string& line : linesOf(readme)) {
        if (!line.starts_with("|")) {
            table.clear();
            continue;
        }
        const std::string first = line.substr(1, line.find('|', 1) - 1);
        if (table.empty()) {
            table = first;
        } else if (table == " option " && first.find("`--") != std::string::npos) {
            for (auto at = first.find("`--"); at != std::string::npos;
                 at = first.find("`--", at + 1)) {
                const auto end = first.find_first_of(" `", at + 3);
                listing.options.insert(first.substr(at + 3, end - at - 3));
            }
        } else if (table == " window key " && !first.starts_with("---")) {
            listing.windowKeys.insert(first.substr(1, first.size() - 2));
        } else if (table == " gamepad " && !first.starts_with("---")) {
            listing.padInputs.insert(first.substr(1, first.size() - 2));
        }
    }
    return listing;
}

// In the page each option is the tag of a paragraph (.TP, then \fB\-\-name\fR ...); the
// window's keys are the tags (.TP, then .B key) under .SS "Keys of the window", the inputs
// of a gamepad under .SS "Gamepads in the window".
Listing fromManualPage(const std::string& page) {
    Listing listing;
    const auto lines = linesOf(page);
    const std::string tag = "\\fB\\-\\-";
    std::set<std::string>* section = nullptr;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].starts_with(".SH") || lines[i].starts_with(".SS")) {
            section = lines[i] == ".SS \"Keys of the window\""       ? &listing.windowKeys
                      : lines[i] == ".SS \"Gamepads in the window\"" ? &listing.padInputs
                                                                     : nullptr;
        }
        if (lines[i - 1] != ".TP") {
            continue;
        }
        if (lines[i].starts_with(tag)) {
            std::string name = lines[i].substr(tag.size(), lines[i].find("\\fR") - tag.size());
            std::erase(name, '\\');
            listing.options.insert(name);
        } else if (section != nullptr && lines[i].starts_with(".B ")) {
            section->insert(lines[i].substr(3));
        }
    }
    return listing;
}

TEST(Help, EveryOptionHasALineInHelpAndInTheManualPage) {
    const auto help = testing_support::runBinary({"--help"});
    ASSERT_EQ(help.status, 0);
    const Listing listed = fromHelp(help.out);
    for (const char* option :
         {"drive", "headless", "speed", "keys", "screenshot", "exit-after", "sound-card",
          "audio-out", "record", "record-lossless", "record-keys", "window-size", "fullscreen",
          "scaling", "stats", "help", "version"}) {
        EXPECT_TRUE(listed.options.count(option)) << option;
    }
    for (const char* key : {"Alt+Enter", "F12", "Alt+Pause", "Alt+F12", "Ctrl+F11", "Ctrl+F12"}) {
        EXPECT_TRUE(listed.windowKeys.count(key)) << key;
    }
    // The gamepad's inputs, each from the one table, and where its mappings come from.
    std::set<std::string> padInputs;
    for (const auto& [inputs, effect] : host::padHelpRows()) {
        padInputs.insert(inputs);
    }
    EXPECT_EQ(listed.padInputs, padInputs);
    EXPECT_NE(help.out.find("SDL_GAMECONTROLLERCONFIG"), std::string::npos);
    EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
}

TEST(Help, TheReadmeAndTheManualPageListWhatHelpLists) {
    const Listing help = fromHelp(testing_support::runBinary({"--help"}).out);
    const Listing readme = fromReadme(sourceFile("README.md"));
    const Listing page = fromManualPage(sourceFile("docs/taedquen.6"));
    EXPECT_EQ(readme.options, help.options);
    EXPECT_EQ(page.options, help.options);
    EXPECT_EQ(readme.windowKeys, help.windowKeys);
    EXPECT_EQ(page.windowKeys, help.windowKeys);
    EXPECT_EQ(readme.padInputs, help.padInputs);
    EXPECT_EQ(page.padInputs, help.padInputs);
}

// The lines from the first that starts with `from` up to the first after it that starts with
// one of `to`, joined by single blanks (so that a phrase may wrap).
std::string section(const std::string& text, std::string_view from,
                    std::initializer_list<std::string_view> to) {
    std::string joined;
    bool inside = false;
    for (const std::string& line : linesOf(text)) {
        const bool ends = std::ranges::any_of(to, [&](std::string_view end) {
            return end.empty() ? line.empty() : line.starts_with(end);
        });
        if (inside && ends) {
            break;
        }
        inside = inside || line.starts_with(from);
        if (inside) {
            joined += line + " ";
        }
    }
    return joined;
}

TEST(Help, TheKeysTellWhatF10DoesDuringTheTitlesAndHowToLeaveAtAnyMoment) {
    const std::string help = testing_support::runBinary({"--help"}).out;
    const std::string readme = sourceFile("README.md");
    const std::string page = sourceFile("docs/taedquen.6");
    for (const auto& [where, keys] :
         {std::pair{"--help", section(help, "Keys in the demo:", {""})},
          std::pair{"README.md", section(readme, "## Keys", {"#"})},
          std::pair{"taedquen.6", section(page, ".SH KEYS", {".SS", ".SH"})}}) {
        for (const char* phrase : {"F10", "during the titles it passes a screen",
                                   "ends the demo the moment the scene starts",
                                   "To leave at any moment, close the window or press Ctrl+C"}) {
            EXPECT_NE(keys.find(phrase), std::string::npos) << where << ": " << phrase;
        }
    }
}

// The exit statuses: the lines of --help's "Exit status:" paragraph ("  3  ..."), the
// README's table under "| status | when |" and the manual page's tags under EXIT STATUS.
std::set<std::string> statusesFromHelp(const std::string& help) {
    std::set<std::string> statuses;
    bool inStatuses = false;
    for (const std::string& line : linesOf(help)) {
        if (line == "Exit status:") {
            inStatuses = true;
        } else if (line.empty()) {
            inStatuses = false;
        } else if (inStatuses && line.starts_with("  ") && line[2] != ' ') {
            statuses.insert(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    return statuses;
}

std::set<std::string> statusesFromReadme(const std::string& readme) {
    std::set<std::string> statuses;
    bool inTable = false;
    for (const std::string& line : linesOf(readme)) {
        if (line == "| status | when |") {
            inTable = true;
        } else if (!line.starts_with("|")) {
            inTable = false;
        } else if (inTable && !line.starts_with("|---")) {
            statuses.insert(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    return statuses;
}

std::set<std::string> statusesFromManualPage(const std::string& page) {
    std::set<std::string> statuses;
    const auto lines = linesOf(page);
    bool inStatuses = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].starts_with(".SH")) {
            inStatuses = lines[i] == ".SH EXIT STATUS";
        } else if (inStatuses && lines[i - 1] == ".TP" &&
                   (lines[i].starts_with(".B ") || lines[i].starts_with(".I "))) {
            statuses.insert(lines[i].substr(3));
        }
    }
    return statuses;
}

TEST(Help, HelpTheReadmeAndTheManualPageTellTheSameExitStatuses) {
    const auto help = statusesFromHelp(testing_support::runBinary({"--help"}).out);
    const std::set<std::string> all = {"0", "N", "1", "2", "3", "4"};
    EXPECT_EQ(help, all);
    EXPECT_EQ(statusesFromReadme(sourceFile("README.md")), all);
    EXPECT_EQ(statusesFromManualPage(sourceFile("docs/taedquen.6")), all);
}

}  // namespace
