/*
 * Gates the sound system on the settings and on the DSP's answer. The ports are derived first
 * because detection already goes through them, and the caller hands the detection result back at
 * exit.
 */
#include "sound/music.h"

#include "config/settings.h"
#include "platform/services.h"
#include "sound/dsp.h"
#include "sound/playback.h"
#include "sound/sound_ports.h"

namespace sound {

bool startMusic() {
    deriveSoundPorts();
    if (!config::settings.soundEnabled) {
        return false;
    }
    if (!detectDsp()) {
        return false;
    }
    platform::consoleWriteLine("DSP sucsessfully find!");
    startPlayback();
    return true;
}

void speakerOn() {
    if (config::settings.soundEnabled) {
        writeDsp(static_cast<uint8_t>(config::settings.speakerOnCommand & 0xFF));
    }
}

void stopMusicAtExit(bool dspAnswered) {
    if (config::settings.soundEnabled && dspAnswered && !playbackStopped) {
        stopPlayback();
    }
}

}  // namespace sound
