// The launcher's options: the machine's, not the program's (the demo takes none).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/key_script.h"
#include "platform/host/record/recording_format.h"
#include "platform/host/screenshots.h"
#include "platform/host/window_options.h"
#include "platform/pc/sound_devices.h"

namespace app {

struct Options {
    std::vector<std::pair<char, std::filesystem::path>> drives;
    bool headless = false;
    double framesPerSecond = 70.0;  // 0: no limit
    std::vector<host::ScriptedKey> keys;
    std::vector<host::ScreenshotRequest> screenshots;
    std::optional<host::When> exitAfter;
    pc::SoundCardConfig soundCard;
    std::filesystem::path audioOut;    // empty: no capture
    std::filesystem::path recordKeys;  // empty: keys not recorded
    std::optional<host::RecordingSettings> record;
    host::WindowOptions window;
    std::filesystem::path consoleFont;  // empty: the system's default8x16.psf.gz
    bool stats = false;
    bool help = false;
    bool version = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line was good
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usageText();

}  // namespace app
