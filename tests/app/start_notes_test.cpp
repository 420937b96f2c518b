#include "app/start_notes.h"

#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace {

// Each note as it was given, with the console's clears and output at that moment.
struct Said {
    std::string line;
    int clearsBefore = 0;
    std::string outputBefore;
};

TEST(StartNotes, ANoteComesAfterTheProgramsFirstClearOrBeforeItsFirstText) {
    enum class First { clear, write, readLine, nothing };
    for (const First first : {First::clear, First::write, First::readLine, First::nothing}) {
        SCOPED_TRACE(static_cast<int>(first));
        testing_support::TestMachine t;
        t.console.input.push_back("y");
        std::vector<Said> said;
        {
            app::StartNotes notes(t.console, [&](const std::string& line) {
                said.push_back({line, t.console.clears, t.console.output});
            });
            notes.note("no audio device (none): running without sound");
            EXPECT_TRUE(said.empty());
            std::string line;
            switch (first) {
                case First::clear:
                    notes.clear();
                    break;
                case First::write:
                    notes.write("DSP");
                    break;
                case First::readLine:
                    notes.readLine(t.machine, line);
                    break;
                case First::nothing:
                    break;
            }
            if (first != First::nothing) {
                notes.clear();
                notes.write("more");
            }
        }
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].line, "no audio device (none): running without sound");
        EXPECT_EQ(said[0].clearsBefore, first == First::clear ? 1 : 0);
        EXPECT_EQ(said[0].outputBefore, "");
    }
}

}  // namespace
