// The master section and the file: 8-bit unsigned mono PCM at 8000 Hz in a RIFF/WAVE file.
#pragma once

#include <cstdint>
#include <vector>

namespace music {

constexpr int kWavHeaderBytes = 44;

// The whole music file, header included.
std::vector<uint8_t> makeMusicWav();

}  // namespace music
