// What --record writes and the ffmpeg command line that writes it: the display's frames
// at a fixed rate and size and the card's 8-bit mono samples at its rate, encoded into a
// file whose name picks the container.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/record/video_frames.h"

namespace host {

struct RecordingSettings {
    std::filesystem::path file;
    // FFV1 and FLAC in Matroska: every frame and sample exactly as the machine made them.
    bool lossless = false;
};

// Every mode is scaled to one 4:3 size: 320x200 doubled across and stretched to 4:3,
// 640x480 as it is.
struct VideoFormat {
    static constexpr int width = 640;
    static constexpr int height = 480;
    static constexpr int framesPerSecond = 70;
};

// What ffmpeg is handed: what the chosen encoder encodes, so it converts nothing.
VideoPixels recordedPixels(const RecordingSettings& settings);

// Why the file cannot be recorded into, judged by its name alone; empty when it can.
std::string checkRecordingName(const RecordingSettings& settings);

// ffmpeg's arguments after the program name: raw frames in recordedPixels on descriptor 3 and, with
// an audio rate, unsigned 8-bit mono samples on descriptor 4. The file is passed as a file: URL of
// its absolute path, so no name can read as an option or another protocol.
std::vector<std::string> ffmpegArguments(const RecordingSettings& settings, uint32_t audioRateHz);

}  // namespace host
