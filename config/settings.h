// The program's whole configuration, read once at start-up from "C:\SetupC.ini" or,
// when the user agrees to go on without it, taken from the built-in defaults.
#pragma once

#include <cstdint>

#include "platform/services.h"

namespace config {

struct Settings {
    bool soundEnabled = false;
    uint16_t basePort = 0;
    uint8_t irq = 0;
    uint8_t dmaChannel = 0;
    uint16_t sampleRate = 0;
    int16_t speakerOnCommand = 0;
    int16_t speakerOffCommand = 0;
    uint16_t bufferSize = 0;
    platform::ShortString musicPath;
    platform::ShortString modelDirectory;
    platform::ShortString bgiDirectory;
    uint16_t delayDivisor = 0;
};

extern Settings settings;

// The built-in values used when the setup file is missing.
Settings defaultSettings();

// Fills settings from the setup file, or from the defaults after the user agreed at the
// prompt. Returns only with all fields set; otherwise the program has ended inside it.
void readSetup();

}  // namespace config
