/*
 * Every way out ends in exitProgram: a declined prompt and a fatal message both call it after
 * their text is written. It stops playback, gives back the frame buffer's heap block and leaves a
 * text screen before ending the process.
 */
#include "driver/program_exit.h"

#include "config/settings.h"
#include "driver/program_state.h"
#include "driver/video_modes.h"
#include "platform/services.h"
#include "sound/music.h"

namespace driver {

void askContinue(std::string_view message) {
    platform::consoleWriteLine(message);
    platform::consoleWrite("Continue y/n ?");
    const platform::ShortString reply = platform::consoleReadLine(platform::LineKind::yesNo);
    if (reply == "Y" || reply == "y") {
        platform::consoleWriteLine();
        return;
    }
    exitProgram();
}

void fatalExit(std::string_view message) {
    // The mode set clears the screen, so it has to come before the message.
    setTextMode();
    platform::consoleWriteLine();
    platform::consoleWriteLine(message);
    exitProgram();
}

void exitProgram() {
    sound::stopMusicAtExit(dspAnswered);
    // Null before start-up allocates the buffer; cleared before the free, so a repeated call does
    // not free the block twice.
    if (frameBuffer != nullptr) {
        frameBuffer = nullptr;
        platform::heapFree(frameBufferBlock, raster::frameBytes);
    }
    // A text screen stays as it is, so that a message written just before stays readable.
    if (!inTextMode()) {
        setTextMode();
    }
    platform::dosExit(0);
}

}  // namespace driver
