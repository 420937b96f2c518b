// The launcher's notes on the host ("no display ...", "no audio device ..."), held back
// until the program first writes to or reads from its console, so that on the terminal
// they stand just before the demo's own text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/pc/machine.h"

namespace app {

class StartNotes : public pc::Console {
  public:
    using Sink = std::function<void(const std::string& line)>;
    // say: where a note goes (by default a line on stderr).
    explicit StartNotes(pc::Console& console, Sink say = {});
    ~StartNotes() override;
    StartNotes(const StartNotes&) = delete;
    StartNotes& operator=(const StartNotes&) = delete;

    void note(std::string line);
    // Gives the held notes to the sink (once each).
    void flush();

    void write(std::string_view text) override;
    Input takeLine(std::string& line) override;
    pc::Pacer* linePacer(pc::TimeNs nowNs) override;

  private:
    pc::Console& console_;
    Sink say_;
    std::vector<std::string> held_;
};

}  // namespace app
