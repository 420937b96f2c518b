// The recording's progress line: how far the run is, of the end the options give.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/host/record/record_progress.h"

namespace {

using host::When;

// What a terminal shows of the line at the end: each carriage return writes over what
// was there from the line's start; the blanks at its end left out.
std::string lastLine(std::FILE* file) {
    std::rewind(file);
    std::string shown;
    std::size_t column = 0;
    for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) {
        if (c == '\r') {
            column = 0;
            continue;
        }
        if (column < shown.size()) {
            shown[column] = static_cast<char>(c);
        } else {
            shown += static_cast<char>(c);
        }
        ++column;
    }
    return shown.substr(0, shown.find_last_not_of(' ') + 1);
}

TEST(RecordProgress, ShowsHowFarToTheEndTheOptionsGive) {
    struct Case {
        std::optional<When> end;
        uint64_t frame;  // the frame loop's frame on the screen, 0 before it
        pc::TimeNs recordedNs;
        const char* line;
    };
    const When atFrame = When::frame(2100);
    const When atTime = When::milliseconds(90000);
    for (const Case& c : {
             Case{std::nullopt, 0, 12'340 * pc::nsPerMs, "taedquen: recorded 12.3 s"},
             Case{atTime, 0, 12'340 * pc::nsPerMs, "taedquen: recorded 12.3 s of 90.0 s"},
             Case{atTime, 0, 95 * pc::nsPerSecond, "taedquen: recorded 90.0 s of 90.0 s"},
             Case{atFrame, 0, 12'340 * pc::nsPerMs,
                  "taedquen: recorded 12.3 s (the titles, then 2100 frames)"},
             Case{atFrame, 800, 70 * pc::nsPerSecond,
                  "taedquen: recorded 70.0 s (frame 800 of 2100)"},
             Case{atFrame, 2100, 89 * pc::nsPerSecond,
                  "taedquen: recorded 89.0 s (frame 2100 of 2100)"},
         }) {
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        host::RecordProgress progress(file, c.end);
        // A longer line before it (the titles' line) leaves nothing of itself.
        progress.update(95 * pc::nsPerSecond);
        progress.frameShown(c.frame);
        progress.end(c.recordedNs);
        EXPECT_EQ(lastLine(file), c.line);
        std::fclose(file);
    }
}

}  // namespace
