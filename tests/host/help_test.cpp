// --help and the manual page tell of the same options, each on a line of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "tests/support/test_machine.h"

namespace {

std::set<std::string> optionsIn(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        found.insert((*it)[1]);
    }
    return found;
}

TEST(Help, EveryOptionHasALineInHelpAndInTheManualPage) {
    const auto help = testing_support::runBinary({"--help"});
    ASSERT_EQ(help.status, 0);
    // An option leads its own line of the list.
    const auto listed = optionsIn(help.out, std::regex(R"(\n  (--[a-z-]+))"));
    for (const char* option : {"--drive", "--headless", "--speed", "--keys", "--screenshot",
                               "--exit-after", "--record", "--record-lossless", "--window-size",
                               "--fullscreen", "--scaling", "--stats", "--help", "--version"}) {
        EXPECT_TRUE(listed.count(option)) << option;
    }
    EXPECT_NE(help.out.find("F12"), std::string::npos);
    EXPECT_NE(help.out.find("Alt+Enter"), std::string::npos);

    std::ifstream page(std::string(TAEDQUEN_SOURCE_DIR) + "/docs/taedquen.6");
    std::ostringstream text;
    text << page.rdbuf();
    // In the page each option is the tag of a paragraph: .TP, then \fB\-\-name\fR...
    std::set<std::string> documented;
    for (std::string option :
         optionsIn(text.str(), std::regex(R"(\.TP\n\\fB\\-\\-((?:[a-z]|\\?-)+))"))) {
        std::erase(option, '\\');
        documented.insert(option);
    }
    std::set<std::string> plain;
    for (const std::string& option : listed) {
        plain.insert(option.substr(2));
    }
    EXPECT_EQ(documented, plain);
}

}  // namespace
