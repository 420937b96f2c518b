/*
 * Looks at start-up's files one at a time, with config::settings as the state shared between the
 * calls. The setup file has to be read first, since the paths, the sample rate and the decision
 * about the music come from the settings it fills.
 */
#include "driver/start_up_files.h"

#include "config/settings.h"
#include "intro/graphics_start.h"
#include "model/load_models.h"
#include "sound/playback.h"

namespace driver {

namespace {

constexpr std::string_view setupPath = "C:\\SetupC.ini";

}  // namespace

void useDefaultSettings() {
    // Replaces the settings whole, so a call after the setup file is read discards what it gave.
    config::settings = config::defaultSettings();
}

bool startUpReads(StartUpFile file, bool soundCard) {
    // Only the music depends on the arguments: with sound enabled but soundCard false it is
    // skipped, while the other five files still give true.
    return file != StartUpFile::music || (config::settings.soundEnabled && soundCard);
}

platform::ShortString startUpFilePath(StartUpFile file) {
    const config::Settings& s = config::settings;
    switch (file) {
        case StartUpFile::setup:
            return platform::ShortString(setupPath);
        case StartUpFile::music:
            return s.musicPath;
        case StartUpFile::graphicsDriver:
            return intro::graphicsFilePath(false);
        case StartUpFile::triplexFont:
            return intro::graphicsFilePath(true);
        case StartUpFile::shipModel:
            // Nothing is put between the two parts, so the directory must bring its own separator:
            // "C:\M\" gives "C:\M\ship.asc".
            return s.modelDirectory + model::modelFiles[0].name;
        case StartUpFile::spModel:
            return s.modelDirectory + model::modelFiles[1].name;
    }
    // Reached only by a value outside the enumerators.
    return {};
}

uint16_t startUpMusicRateHz() {
    return config::settings.sampleRate;
}

uint32_t startUpMusicDataOffset() {
    return sound::musicDataOffset;
}

void readStartUpFile(StartUpFile file) {
    switch (file) {
        case StartUpFile::setup:
            config::readSetup();
            return;
        case StartUpFile::music: {
            platform::ByteFile music;
            // Opening is the whole test: no byte is read, and a nonzero result ends the program
            // with status 0 and no message.
            if (platform::openByteFile(music, config::settings.musicPath.view(),
                                       platform::FileMode::readOnly) != 0) {
                platform::dosExit(0);
            }
            platform::closeByteFile(music);
            return;
        }
        case StartUpFile::graphicsDriver:
            intro::startGraphicsAlone(false);
            return;
        case StartUpFile::triplexFont:
            intro::startGraphicsAlone(true);
            return;
        case StartUpFile::shipModel:
            model::readModelFile(config::settings.modelDirectory, model::modelFiles[0]);
            return;
        case StartUpFile::spModel:
            model::readModelFile(config::settings.modelDirectory, model::modelFiles[1]);
            return;
    }
}

}  // namespace driver
