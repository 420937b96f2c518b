/*
 * Reads the models in table order, handing each row's counts to readAscModel; directory and name
 * are joined without adding a separator.
 */
#include "model/load_models.h"

#include "model/asc_reader.h"

namespace model {

void readModelFile(const platform::ShortString& modelDirectory, const ModelFile& file) {
    readAscModel(file.isShip, modelDirectory + file.name, file.faceCount, file.vertexCount);
}

void loadModels(const platform::ShortString& modelDirectory) {
    for (const ModelFile& file : modelFiles) {
        readModelFile(modelDirectory, file);
    }
}

}  // namespace model
