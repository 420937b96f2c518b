// The recording's progress line: how far the run is, of the end the options give.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/host/record/record_progress.h"

namespace {

using host::When;

// What the line shows last (after its last carriage return), without the blanks that clear
// a longer earlier line.
std::string lastLine(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        text += static_cast<char>(c);
    }
    text = text.substr(text.rfind('\r') + 1);
    return text.substr(0, text.find_last_not_of(" \n") + 1);
}

TEST(RecordProgress, ShowsHowFarToTheEndTheOptionsGive) {
    struct Case {
        std::optional<When> end;
        uint64_t frame;  // the frame loop's frame on the screen, 0 before it
        pc::TimeNs recordedNs;
        const char* line;
    };
    const When atFrame{When::Kind::frame, 2100};
    const When atTime{When::Kind::time, 90000};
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
        progress.frameShown(c.frame);
        progress.end(c.recordedNs);
        EXPECT_EQ(lastLine(file), c.line);
        std::fclose(file);
    }
}

}  // namespace
