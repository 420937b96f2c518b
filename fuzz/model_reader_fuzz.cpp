// Feeds arbitrary bytes to the model reader as a model file, with the demo's two calls and
// a small one, on a fresh machine for each input. Ending the program (a message and
// exitProgram) is a normal outcome; a crash, a sanitizer report or a hang is a finding.
#include "fuzz/fuzz_machine.h"
#include "model/asc_reader.h"

namespace {

struct Call {
    bool isShip;
    int16_t faceCount;
    int16_t vertexCount;
};
constexpr Call calls[] = {{true, 204, 104}, {false, 224, 114}, {true, 1, 3}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One machine for the three calls: building one costs more than reading a model. A
    // call that ends the program leaves its file open, which the next calls can afford.
    fuzzing::FuzzMachine trial(fuzzing::writeInput("m.asc", data, size));
    for (const Call& call : calls) {
        trial.run([&call] {
            model::readAscModel(call.isShip, "C:\\M.ASC", call.faceCount, call.vertexCount);
        });
    }
    return 0;
}
