/*
 * Holds the one settings object, zero and empty until start-up fills it, and builds the default
 * set that stands in for a missing setup file.
 */
#include "config/settings.h"

namespace config {

Settings settings;

Settings defaultSettings() {
    Settings s;
    s.soundEnabled = true;
    s.basePort = 0x220;
    s.irq = 7;
    s.dmaChannel = 1;
    s.sampleRate = 8000;
    s.speakerOnCommand = 0xD1;
    s.speakerOffCommand = 0xD3;
    s.bufferSize = 320;
    s.musicPath = platform::ShortString("C:") + "\\TaEdQuen\\blood.wav";
    s.modelDirectory = platform::ShortString("C:") + "\\TaEdQuen\\";
    s.bgiDirectory = "d:\\bp\\bgi\\";
    s.delayDivisor = 4;
    return s;
}

}  // namespace config
