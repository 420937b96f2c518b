// make_music OUTPUT.wav: writes the demo's music, the same bytes on every run.
#include <cstdio>
#include <fstream>

#include "tools/music/master.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_music OUTPUT.wav\n");
        return 2;
    }
    std::ofstream file(argv[1], std::ios::binary);
    // Opening comes first, so a bad path fails before any music is rendered.
    if (file) {
        const std::vector<uint8_t> wav = music::makeMusicWav();
        file.write(reinterpret_cast<const char*>(wav.data()),
                   static_cast<std::streamsize>(wav.size()));
        // Closing flushes the last bytes, so a late write error is already set in the stream when
        // the single test below checks it.
        file.close();
    }
    if (!file) {
        std::fprintf(stderr, "make_music: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
