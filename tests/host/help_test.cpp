// --help as the program prints it: every line within 80 columns, every option on a line of
// its own, the window's keys and the exit statuses from their tables.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "app/exit_status.h"
#include "platform/host/host_actions.h"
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

// The first words of a paragraph's lines ("  --drive X=DIR  map ..." gives "--drive"), from
// the line after its heading to the blank line that ends it.
std::set<std::string> termsUnder(const std::string& help, std::string_view heading) {
    std::set<std::string> terms;
    bool inside = false;
    for (const std::string& line : linesOf(help)) {
        if (line.starts_with(heading)) {
            inside = true;
        } else if (line.empty()) {
            inside = false;
        } else if (inside && line.starts_with("  ") && line[2] != ' ') {
            terms.insert(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    return terms;
}

TEST(Help, FitsEightyColumnsAndListsEveryOptionKeyAndStatus) {
    const auto help = testing_support::runBinary({"--help"});
    ASSERT_EQ(help.status, 0);
    for (const std::string& line : linesOf(help.out)) {
        EXPECT_LE(line.size(), 80U) << line;
    }
    const std::set<std::string> options = termsUnder(help.out, "Options:");
    for (const char* option :
         {"--drive", "--headless", "--speed", "--keys", "--screenshot", "--exit-after",
          "--sound-card", "--audio-out", "--record", "--record-lossless", "--record-keys",
          "--window-size", "--fullscreen", "--scaling", "--console-font", "--stats", "--help",
          "--version"}) {
        EXPECT_TRUE(options.count(option)) << option;
    }
    std::set<std::string> chords;
    for (const host::HostActionInfo& info : host::hostActionTable()) {
        if (!info.window[0].key.empty()) {
            chords.emplace(info.keys);
        }
    }
    EXPECT_EQ(termsUnder(help.out, "Keys of the window"), chords);
    std::set<std::string> statuses;
    for (const app::ExitStatusEntry& entry : app::exitStatusTable()) {
        statuses.emplace(entry.status);
    }
    EXPECT_EQ(statuses, (std::set<std::string>{"0", "N", "1", "2", "3", "4"}));
    EXPECT_EQ(termsUnder(help.out, "Exit status"), statuses);
}

}  // namespace
