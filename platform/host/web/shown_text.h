// The demo's own texts as the page's screen reader hears them: the text console's lines and
// the graphics layer's texts, given as lines of plain text when they show, beside the
// picture (which stays the demo's). A console line is given at its end, or when the program
// begins to wait for the user with a line under way (a prompt such as "Continue y/n ?"); a
// graphics text is given the first time it is drawn in a graphics mode, so that an animation
// that draws the same words at every step gives them once.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace host {

class ShownText {
  public:
    using Sink = std::function<void(const std::string& line)>;
    explicit ShownText(Sink say) : say_(std::move(say)) {}

    // What the program writes on its text console (and what a line read echoes).
    void consoleWrote(std::string_view text);
    // A text the graphics layer drew.
    void drawn(std::string_view text);
    // The program waits for the user: the line under way is given as it stands.
    void waitBegan();
    // A new video mode: the graphics texts may be given again.
    void modeSet();

  private:
    void give(std::string_view text);

    Sink say_;
    std::string line_;
    std::set<std::string, std::less<>> drawn_;
};

}  // namespace host
