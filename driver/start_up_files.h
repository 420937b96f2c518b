// The files that start-up reads, each read by start-up's own reader on its own, in
// start-up's order: for the launcher's early look at them, on a machine of its own,
// before the demo runs. A reader ends the program where start-up would end it.
#pragma once

#include <cstdint>

#include "platform/services.h"

namespace driver {

enum class StartUpFile : uint8_t { setup, music, graphicsDriver, triplexFont, shipModel, spModel };
inline constexpr StartUpFile startUpFiles[] = {
    StartUpFile::setup,       StartUpFile::music,     StartUpFile::graphicsDriver,
    StartUpFile::triplexFont, StartUpFile::shipModel, StartUpFile::spModel};

// The settings to read by: the setup file's reader fills them; before it, and when the
// setup file is missing (start-up goes on with the defaults after a "y"), the defaults.
void useDefaultSettings();
// Whether start-up reads the file with the settings read so far (the music only with sound
// enabled and a card that answers).
bool startUpReads(StartUpFile file, bool soundCard);
// The file's DOS path by the settings read so far.
platform::ShortString startUpFilePath(StartUpFile file);
// The rate the music plays at by the settings read so far, samples per second.
uint16_t startUpMusicRateHz();
// Where the music's samples start in its file: the demo reads no header.
uint32_t startUpMusicDataOffset();
// Reads it as start-up does; the music and the graphics files are only opened. A failure
// that start-up answers with a prompt or a message ends the program here (the prompt
// declined), after writing what start-up would write first.
void readStartUpFile(StartUpFile file);

}  // namespace driver
