#include "driver/palette.h"

#include <cstdint>

#include "platform/services.h"

namespace driver {

namespace {

constexpr uint16_t dacWriteIndexPort = 0x3C8;
constexpr uint16_t dacDataPort = 0x3C9;

// Red, green, blue of colours 0..15, 6 bits each, as the DAC takes them.
constexpr uint8_t basePalette[16][3] = {
    {0, 0, 0},   {32, 0, 0},   {0, 32, 0},   {32, 32, 0},  {0, 0, 32}, {32, 0, 32},
    {0, 32, 32}, {48, 48, 48}, {32, 32, 32}, {63, 0, 0},   {0, 63, 0}, {63, 63, 0},
    {0, 0, 63},  {63, 0, 63},  {0, 63, 63},  {63, 63, 63},
};

}  // namespace

void loadPalette() {
    platform::outPort(dacWriteIndexPort, 0);
    for (const auto& colour : basePalette) {
        for (uint8_t component : colour) {
            platform::outPort(dacDataPort, component);
        }
    }
    // Colours 16..204: each green level fills three neighbouring entries.
    for (uint8_t green = 1; green <= 63; ++green) {
        for (int copy = 0; copy < 3; ++copy) {
            platform::outPort(dacDataPort, 0);
            platform::outPort(dacDataPort, green);
            platform::outPort(dacDataPort, 0);
        }
    }
}

}  // namespace driver
