// --help and the manual page tell of the same options, each on a line of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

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

TEST(Help, EveryOptionHasALineInHelpAndInTheManualPage) {
    const auto help = testing_support::runBinary({"--help"});
    ASSERT_EQ(help.status, 0);
    // An option leads its own line of the list: "  --name ...".
    std::set<std::string> listed;
    for (const std::string& line : linesOf(help.out)) {
        if (line.starts_with("  --")) {
            listed.insert(line.substr(4, line.find(' ', 4) - 4));
        }
    }
    for (const char* option :
         {"drive", "headless", "speed", "keys", "screenshot", "exit-after", "record",
          "record-lossless", "window-size", "fullscreen", "scaling", "stats", "help", "version"}) {
        EXPECT_TRUE(listed.count(option)) << option;
    }
    EXPECT_NE(help.out.find("F12"), std::string::npos);
    EXPECT_NE(help.out.find("Alt+Enter"), std::string::npos);

    // In the page each option is the tag of a paragraph: .TP, then \fB\-\-name\fR ...
    std::ifstream page(std::string(TAEDQUEN_SOURCE_DIR) + "/docs/taedquen.6");
    std::ostringstream text;
    text << page.rdbuf();
    const auto lines = linesOf(text.str());
    const std::string tag = "\\fB\\-\\-";
    std::set<std::string> documented;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i - 1] == ".TP" && lines[i].starts_with(tag)) {
            std::string name = lines[i].substr(tag.size(), lines[i].find("\\fR") - tag.size());
            std::erase(name, '\\');
            documented.insert(name);
        }
    }
    EXPECT_EQ(documented, listed);
}

}  // namespace
