// The window's screenshot key: what the display shows, at the mode's own resolution, as
// taedquen-0001.png, taedquen-0002.png, ... in a folder, never replacing a file that is
// already there.
#pragma once

#include <filesystem>
#include <string>

#include "platform/pc/vga.h"

namespace host {

class NumberedScreenshots {
  public:
    explicit NumberedScreenshots(std::filesystem::path folder = ".");

    // Gives the file written, or an empty path and what went wrong in error.
    std::filesystem::path save(const pc::DisplayImage& image, std::string& error);

  private:
    std::filesystem::path folder_;
    int next_ = 1;
};

}  // namespace host
