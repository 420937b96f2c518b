/*
 * Loads through a short-lived machine, made current by its scope, with drive C mapped before the
 * reader opens its DOS path.
 */
#include "bench_models.h"

#include "model/load_models.h"
#include "platform/pc/machine.h"
#include "scene/scene_state.h"

namespace bench_support {

void loadBundledModels() {
    pc::MachineConfig config;
    pc::Machine machine(config);
    pc::MachineScope scope(machine);
    machine.files().mapDrive('C', TAEDQUEN_DATA_DIR "/c");
    scene::resetScene();
    model::loadModels("C:\\TaEdQuen\\");
}

}  // namespace bench_support
