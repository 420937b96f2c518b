// What the fuzz targets share: a scratch folder for the file under test, mapped as drive C:
// of a fresh machine to try the readers on (trial_machine.h).
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/pc/trial_machine.h"

namespace fuzzing {

// Writes the input as fileName in a folder of this process, made once.
inline const std::filesystem::path& writeInput(const char* fileName, const uint8_t* data,
                                               size_t size) {
    static const std::filesystem::path folder = [] {
        auto path =
            std::filesystem::temp_directory_path() / ("taedquen-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    std::ofstream out(folder / fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return folder;
}

// A machine with C: on the input's folder, current while it lives.
struct FuzzMachine : pc::TrialMachine {
    explicit FuzzMachine(const std::filesystem::path& driveC) {
        machine.files().mapDrive('C', driveC);
    }
};

}  // namespace fuzzing
