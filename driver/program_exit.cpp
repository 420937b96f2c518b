/*
 * Gathers the ways out of the program: a refused prompt and a fatal error both end in exitProgram,
 * which stops the music, frees the frame buffer and leaves the screen in text mode before the DOS
 * exit.
 */
#include "driver/program_exit.h"

#include "config/settings.h"
#include "driver/program_state.h"
#include "platform/services.h"
#include "sound/music.h"

namespace driver {

namespace {
constexpr uint8_t textMode = 0x03;
constexpr uint8_t mode13h = 0x13;
}  // namespace

void askContinue(std::string_view message) {
    platform::consoleWriteLine(message);
    platform::consoleWrite("Continue y/n ?");
    const platform::ShortString reply = platform::consoleReadLine(platform::LineKind::yesNo);
    // An empty reply or "yes" is not accepted and ends the program.
    if (reply == "Y" || reply == "y") {
        platform::consoleWriteLine();
        return;
    }
    exitProgram();
}

void fatalExit(std::string_view message) {
    setTextMode();
    platform::consoleWriteLine();
    platform::consoleWriteLine(message);
    exitProgram();
}

void exitProgram() {
    sound::stopMusicAtExit(dspAnswered);
    if (frameBuffer != nullptr) {
        // Cleared before the block is freed, so a second pass through here skips the free.
        frameBuffer = nullptr;
        platform::heapFree(frameBufferBlock, raster::frameBytes);
    }
    // A text screen stays as it is, so that a message written just before stays readable.
    if (platform::biosVideoMode() != textMode) {
        setTextMode();
    }
    platform::dosExit(0);
}

void setTextMode() {
    platform::biosSetVideoMode(textMode);
}

bool setMode13h() {
    return platform::biosSetVideoMode(mode13h) == 0;
}

uint8_t pollScanCode() {
    if (!platform::biosKeyWaiting()) {
        return 0;
    }
    // The high byte is the scan code and the low byte the character: 0x4800 gives 0x48.
    return static_cast<uint8_t>(platform::biosReadKey() >> 8);
}

}  // namespace driver
