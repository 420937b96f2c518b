/*
 * Wraps another console and passes its calls on, emptying the queue of held notes before each
 * write or line read.
 */
#include "app/start_notes.h"

#include <cstdio>

namespace app {

StartNotes::StartNotes(pc::Console& console, Sink say) : console_(console), say_(std::move(say)) {
    if (!say_) {
        say_ = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    }
}

StartNotes::~StartNotes() {
    // A program that never used its console still gets its notes said.
    flush();
}

void StartNotes::note(std::string line) {
    held_.push_back(std::move(line));
}

void StartNotes::flush() {
    for (const std::string& line : held_) {
        say_(line);
    }
    held_.clear();
}

void StartNotes::write(std::string_view text) {
    flush();
    console_.write(text);
}

pc::Console::Input StartNotes::takeLine(std::string& line) {
    flush();
    return console_.takeLine(line);
}

pc::Pacer* StartNotes::linePacer(pc::TimeNs nowNs) {
    // Asking for the pacer shows no text, so the notes stay held.
    return console_.linePacer(nowNs);
}

}  // namespace app
