// Feeds arbitrary bytes to the setup reader as C:\SetupC.ini. Ending the program with
// "SetupC.ini Error!" is a normal outcome; a crash, a sanitizer report or a hang is a
// finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/settings.h"
#include "platform/pc/machine.h"

namespace {

class SilentConsole : public pc::Console {
public:
    void clear() override {}
    void write(std::string_view) override {}
    bool readLine(pc::Machine&, std::string& line) override {
        line.clear();
        return false;
    }
};

const std::filesystem::path& driveFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("taedquen-fuzz-setup-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(driveFolder() / "SetupC.ini", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    pc::MachineConfig config;
    config.clock = pc::Clock::Kind::virtualTime;
    pc::Machine machine(config);
    pc::MachineScope scope(machine);
    SilentConsole console;
    machine.setConsole(&console);
    machine.files().mapDrive('C', driveFolder());
    try {
        config::readSetup();
    } catch (const pc::ProgramTermination&) {
    }
    return 0;
}
