// The sound system's steps in the driver's start-up and exit.
#pragma once

namespace sound {

// Start-up steps 5 and 6: works out the sound ports and, when sound is enabled, resets the
// DSP and, if it answers, writes "DSP sucsessfully find!" and starts the music. Gives
// whether the DSP answered; touches no port when sound is disabled. The driver asks "Sound Blaster
// Init Error!" itself when playbackStopped is set afterwards.
bool startMusic();
// Start-up step 10: the speaker-on command, whenever sound is enabled (also when no DSP
// answered).
void speakerOn();
// Exit step 1: stops the music if it still plays.
void stopMusicAtExit(bool dspAnswered);

}  // namespace sound
