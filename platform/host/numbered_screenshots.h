// The window's screenshot key: what the display shows, at the mode's own resolution, as
// taedquen-0001.png, taedquen-0002.png, ... in a folder, never replacing a file that is
// already there.
#pragma once

#include <filesystem>
#include <string>

#include "platform/pc/machine.h"

namespace host {

class NumberedScreenshots {
  public:
    explicit NumberedScreenshots(std::filesystem::path folder = ".");

    // Gives the file written, or an empty path and what went wrong in error.
    std::filesystem::path save(const pc::DisplayImage& image, std::string& error);
    // What the machine's display shows now, saved; stderr names the file and the moment as
    // --screenshot and --keys name it (fN in the frame loop: the picture of frame N; and the
    // machine time of the service point), or what went wrong. False when nothing was saved.
    bool saveShown(pc::Machine& machine);

  private:
    std::filesystem::path folder_;
    int next_ = 1;
};

}  // namespace host
