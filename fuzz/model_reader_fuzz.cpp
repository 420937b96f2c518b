// Feeds arbitrary bytes to the model reader as a model file, with the demo's two calls and
// a small one, on a fresh machine for each input. Ending the program (a message and
// exitProgram) is a normal outcome; a crash, a sanitizer report or a hang is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/asc_reader.h"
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
                    ("taedquen-fuzz-model-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

struct Call {
    bool isShip;
    int16_t faceCount;
    int16_t vertexCount;
};
constexpr Call calls[] = {{true, 204, 104}, {false, 224, 114}, {true, 1, 3}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(driveFolder() / "m.asc", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // One machine for the three calls: building one costs more than reading a model. A
    // call that ends the program leaves its file open, which the next calls can afford.
    pc::MachineConfig config;
    config.clock = pc::Clock::Kind::virtualTime;
    pc::Machine machine(config);
    pc::MachineScope scope(machine);
    SilentConsole console;
    machine.setConsole(&console);
    machine.files().mapDrive('C', driveFolder());
    for (const Call& call : calls) {
        try {
            model::readAscModel(call.isShip, "C:\\M.ASC", call.faceCount, call.vertexCount);
        } catch (const pc::ProgramTermination&) {
        }
    }
    return 0;
}
