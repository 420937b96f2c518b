#include "config/settings.h"
#include "driver/key_poll.h"
#include "driver/palette.h"
#include "driver/program.h"
#include "driver/program_exit.h"
#include "driver/program_state.h"
#include "driver/video_modes.h"
#include "intro/title_sequence.h"
#include "model/load_models.h"
#include "platform/services.h"
#include "platform/timing.h"
#include "scene/scene_state.h"
#include "sound/music.h"
#include "sound/playback.h"

namespace driver {

namespace {

constexpr uint8_t scanF8 = 0x42;

void setInitialState() {
    scene::resetScene();
    frameBuffer = nullptr;
    drawnRows = raster::allRows();
    verticalOffset = 60;
    lastScanCode = 0;
    dspAnswered = false;
    sound::playbackStopped = false;
    config::settings = {};
    // What the frame loop carries from frame to frame, for the machine's keyframes; the
    // models and the settings do not change after the start-up.
    platform::declareState(frameBuffer);
    platform::declareState(frameBufferBlock);
    platform::declareState(drawnRows);
    platform::declareState(verticalOffset);
    platform::declareState(lastScanCode);
    platform::declareState(dspAnswered);
    scene::declareSceneState();
    sound::declarePlaybackState();
}

// F8 as the first key waiting after the pause holds the program until Enter.
void offerHold() {
    if (pollScanCode() == scanF8) {
        platform::consoleWriteLine();
        platform::consoleWriteLine("Program Stopped! Press Enter To Continue.");
        platform::consoleReadLine(platform::LineKind::hold);
    }
}

}  // namespace

void startUp() {
    setInitialState();
    // Ctrl+C and a closed window leave through the program's own exit.
    platform::setBreakHandler(&exitProgram);
    platform::consoleClear();
    frameBufferBlock = platform::heapAllocate(raster::frameBytes);
    frameBuffer = reinterpret_cast<raster::FrameBuffer*>(platform::memoryAt(frameBufferBlock));
    config::readSetup();
    // deriveSoundPorts, detection and the start of the music.
    dspAnswered = sound::startMusic();
    if (sound::playbackStopped) {
        askContinue("Sound Blaster Init Error!");
    }
    platform::scaledWait(900);
    offerHold();
    sound::speakerOn();
    intro::titleSequence();
    if (!setMode13h()) {
        platform::consoleWriteLine("Init Graph Error!");
        exitProgram();
    }
    loadPalette();
    model::loadModels(config::settings.modelDirectory);
}

void runProgram() {
    startUp();
    frameLoop();
}

}  // namespace driver
