// The help's tables in the documents: each document holds them as the launcher's tables
// make them, the manual page holds every one and reads without a warning, and a document's
// marks that do not close or name no table are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/host/host_tools.h"
#include "tests/support/test_machine.h"
#include "tools/docs/help_documents.h"

namespace {

namespace fs = std::filesystem;
using app::HelpTable;

// Takes the documents from the source tree, so the tests read the files as they are kept there.
std::vector<fs::path> documents() {
    return docs::documentFiles(TAEDQUEN_SOURCE_DIR);
}

TEST(HelpDocuments, EachDocumentHoldsTheTablesAsTheLaunchersTablesMakeThem) {
    for (const fs::path& file : documents()) {
        SCOPED_TRACE(file.string());
        const std::string text = testing_support::readFile(file);
        std::string error;
        // Making the tables anew must change nothing in an up-to-date document. The format comes
        // from the file's name alone, without its directory. A refused mark sets the error and
        // gives an empty text, so both checks below then fail.
        const std::string made =
            docs::withTablesMadeAnew(text, docs::formatOf(file.filename().string()), error);
        EXPECT_EQ(error, "");
        // The texts are compared inside EXPECT_TRUE so that a failure prints the advice and not
        // two whole documents.
        EXPECT_TRUE(made == text) << "its tables are not what the launcher's tables make; "
                                     "make them anew: cmake --build " TAEDQUEN_BUILD_DIR
                                     " --target docs";
    }
}

// Every table stands in the manual page and in one of the Markdown documents.
TEST(HelpDocuments, EveryTableIsShown) {
    // The keys are the names as the marks spell them. The list is kept by hand: a table added to
    // HelpTable is checked here only once it has an entry.
    const std::map<std::string, HelpTable> marks = {
        {"options", HelpTable::options},    {"page-query", HelpTable::pageQuery},
        {"demo-keys", HelpTable::demoKeys}, {"window-keys", HelpTable::windowKeys},
        {"gamepad", HelpTable::gamepad},    {"exit-statuses", HelpTable::exitStatuses}};
    std::string markdown;
    std::string manualPage;
    // The texts are joined by kind, so a table may stand in any one of the Markdown documents. A
    // file with an extension other than .md counts as manual page.
    for (const fs::path& file : documents()) {
        (file.extension() == ".md" ? markdown : manualPage) += testing_support::readFile(file);
    }
    for (const auto& [name, table] : marks) {
        EXPECT_NE(markdown.find("<!-- from the table: " + name + " -->"), std::string::npos)
            << name;
        // The page-query table is looked for in the Markdown only.
        if (table != HelpTable::pageQuery) {
            EXPECT_NE(manualPage.find(".\\\" from the table: " + name), std::string::npos) << name;
        }
    }
}

TEST(HelpDocuments, TermsAreSpelledForEachFormat) {
    // In roff, \fB starts bold for what is typed as it stands, \fI italics for a placeholder, and
    // \fR ends either; a hyphen is written \-. So --speed N|max has N in italics and max in bold.
    // The newlines around each term make it match a whole line.
    const std::string roff = docs::roffEntries(HelpTable::options);
    for (const char* term : {"\n\\fB\\-\\-drive\\fR \\fIX\\fR=\\fIDIR\\fR\n",
                             "\n\\fB\\-\\-speed\\fR \\fIN\\fR|\\fBmax\\fR\n",
                             "\n\\fB\\-\\-audio\\-out\\fR \\fIFILE\\fR.wav\n",
                             "\n\\fB\\-\\-window\\-size\\fR \\fIW\\fRx\\fIH\\fR\n"}) {
        EXPECT_NE(roff.find(term), std::string::npos) << term;
    }
    EXPECT_NE(docs::roffEntries(HelpTable::demoKeys).find("\n.B keypad +, \\-\n"),
              std::string::npos);
    EXPECT_NE(docs::roffEntries(HelpTable::exitStatuses).find("\n.I N\n"), std::string::npos);
    // A bare | would end the table's cell even between backquotes, so the term's own bar must come
    // out as \|.
    EXPECT_NE(docs::markdownTable(HelpTable::options).find("\n| `--speed N\\|max` | "),
              std::string::npos);
    EXPECT_NE(docs::markdownTable(HelpTable::pageQuery).find("\n| `keys=SCRIPT\\|@URL` | "),
              std::string::npos);
}

TEST(HelpDocuments, MarksThatDoNotCloseOrNameNoTableAreRefused) {
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : {
             Case{"a\n<!-- from the table: nothing -->\n<!-- end of the table -->\n",
                  "line 2: no table named \"nothing\""},
             Case{"<!-- from the table: options -->\nold\n",
                  "line 1: a table without its end (<!-- end of the table -->)"},
             Case{"<!-- end of the table -->\n", "line 1: the end of a table that did not start"},
             Case{"<!-- from the table: options -->\n<!-- from the table: gamepad -->\n",
                  "line 2: a table's mark inside the table of line 1"},
         }) {
        std::string error;
        EXPECT_EQ(docs::withTablesMadeAnew(c.text, docs::Format::markdown, error), "");
        EXPECT_EQ(error, c.error);
    }
    // Between the marks the table is made anew; around them the text stays.
    std::string error;
    // The last line has no newline, and none may be added.
    const std::string made = docs::withTablesMadeAnew(
        "before\n<!-- from the table: exit-statuses -->\nstale\n<!-- end of the table -->\nafter",
        docs::Format::markdown, error);
    EXPECT_EQ(made, "before\n<!-- from the table: exit-statuses -->\n" +
                        docs::markdownTable(HelpTable::exitStatuses) +
                        "<!-- end of the table -->\nafter");
}

TEST(HelpDocuments, TheManualPageReadsWithoutAWarning) {
    if (!host_tests::findTool("groff")) {
        GTEST_SKIP() << "needs groff";
    }
    const fs::path page = fs::path(TAEDQUEN_SOURCE_DIR) / "docs" / "taedquen.6";
    // With -ww groff gives all its warnings, and with -z it formats the page without printing it.
    const auto run = host_tests::runProcess({"groff", "-man", "-ww", "-z", page.string()},
                                            fs::temp_directory_path());
    EXPECT_EQ(run.status, 0) << run.err;
    // A warning alone can leave the exit status at 0, so the error output must be empty too.
    EXPECT_EQ(run.err, "");
}

}  // namespace
