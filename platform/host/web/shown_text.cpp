#include "platform/host/web/shown_text.h"

namespace host {

void ShownText::consoleWrote(std::string_view text) {
    for (const char c : text) {
        if (c == '\n') {
            give(line_);
            line_.clear();
        } else if (c == '\b') {
            // A line read's rubout is "\b \b": the space and the step back cancel out.
            if (!line_.empty()) {
                line_.pop_back();
            }
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            line_ += c;
        }
    }
}

void ShownText::drawn(std::string_view text) {
    if (drawn_.contains(text)) {
        return;
    }
    drawn_.emplace(text);
    give(text);
}

void ShownText::waitBegan() {
    give(line_);
    line_.clear();
}

void ShownText::modeSet() {
    drawn_.clear();
}

// Without the spacing that places the text on the screen: runs of spaces as one, none at
// either end; nothing for a blank line.
void ShownText::give(std::string_view text) {
    std::string said;
    for (const char c : text) {
        if (c != ' ' || (!said.empty() && said.back() != ' ')) {
            said += c;
        }
    }
    while (!said.empty() && said.back() == ' ') {
        said.pop_back();
    }
    if (!said.empty()) {
        say_(said);
    }
}

}  // namespace host
