// The window's key for saving a moment: the moment the display shows, as a saved moment
// (moment_file.h) named taedquen-0001.moment, taedquen-0002.moment, ... beside the
// screenshots, never replacing a file that is already there. Its text is the launcher's,
// which knows the run's options and reads the files the run read for their digest.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/pc/machine.h"

namespace host {

// The text of a saved moment of the run at a moment it has reached, or "" and why not.
using MomentText =
    std::function<std::string(const pc::Machine&, const pc::Moment&, std::string& why)>;

class NumberedMoments {
  public:
    explicit NumberedMoments(std::filesystem::path folder = ".");

    void setText(MomentText text) { text_ = std::move(text); }
    // The moment the display shows, saved; stderr names the file and the moment as
    // --save-moment names it (fN, or the machine time), or what went wrong. False when
    // nothing was saved.
    bool saveShown(const pc::Machine& machine);

  private:
    std::filesystem::path folder_;
    int next_ = 1;
    MomentText text_;
};

}  // namespace host
