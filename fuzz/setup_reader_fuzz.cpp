// Feeds arbitrary bytes to the setup reader as C:\SetupC.ini. Ending the program with
// "SetupC.ini Error!" is a normal outcome; a crash, a sanitizer report or a hang is a
// finding.
#include "config/settings.h"
#include "fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::FuzzMachine trial(fuzzing::writeInput("SetupC.ini", data, size));
    trial.run([] { config::readSetup(); });
    return 0;
}
