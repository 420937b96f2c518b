/*
 * Checks that a note given before the program has printed or read anything is held back, then
 * handed to the callback exactly once. The loop ends the wait in three ways: a write, a line read,
 * or the destruction of the notes object. The callback copies the console output as it stands, so
 * an empty copy proves the note came first.
 */
#include "app/start_notes.h"

#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace {

// Each note as it was given, with the console's output at that moment.
struct Said {
    std::string line;
    std::string outputBefore;
};

TEST(StartNotes, ANoteComesBeforeTheProgramsFirstTextOrLine) {
    enum class First { write, readLine, nothing };
    for (const First first : {First::write, First::readLine, First::nothing}) {
        SCOPED_TRACE(static_cast<int>(first));
        testing_support::TestMachine t;
        t.console.input.push_back("y");
        std::vector<Said> said;
        {
            app::StartNotes notes(t.console, [&](const std::string& line) {
                said.push_back({line, t.console.output});
            });
            notes.note("no audio device (none): running without sound");
            EXPECT_TRUE(said.empty());
            std::string line;
            switch (first) {
                case First::write:
                    notes.write("DSP");
                    break;
                case First::readLine:
                    EXPECT_EQ(notes.takeLine(line), pc::Console::Input::line);
                    EXPECT_EQ(line, "y");
                    break;
                case First::nothing:
                    break;
            }
            // A second use of the console must not repeat the note.
            if (first != First::nothing) {
                notes.write("more");
            }
        }
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].line, "no audio device (none): running without sound");
        EXPECT_EQ(said[0].outputBefore, "");
    }
}

}  // namespace
