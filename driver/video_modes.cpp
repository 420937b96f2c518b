/*
 * Sets and queries the video mode through the BIOS. No copy of the mode is kept here, so
 * inTextMode also sees changes made by the graphics library.
 */
#include "driver/video_modes.h"

#include <cstdint>

#include "platform/services.h"

namespace driver {

namespace {
constexpr uint8_t textMode = 0x03;
constexpr uint8_t mode13h = 0x13;
}  // namespace

void setTextMode() {
    platform::biosSetVideoMode(textMode);
}

bool inTextMode() {
    return platform::biosVideoMode() == textMode;
}

bool setMode13h() {
    return platform::biosSetVideoMode(mode13h) == 0;
}

}  // namespace driver
