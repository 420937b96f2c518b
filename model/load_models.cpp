#include "model/load_models.h"

#include "model/asc_reader.h"

namespace model {

void loadModels(const platform::ShortString& modelDirectory) {
    readAscModel(true, modelDirectory + "ship.asc", 204, 104);
    readAscModel(false, modelDirectory + "sp.asc", 224, 114);
}

}  // namespace model
