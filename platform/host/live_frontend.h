// What a person watches a run that is not headless in, the live frontend (a window, or the
// web page), and the live sound that goes with it. A launcher gives its run the ones it opens
// (app/run.h's RunHost): the command line the functions below, whose build chooses by linking
// (the SDL2 window and audio device, in a module loaded when a window opens, window_module.h,
// or a stand-in for a build without SDL that opens neither, no_window.cpp); the page's
// launcher its canvas and audio graph (web/web_page.h, web/web_audio.h).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/audio/audio_device.h"
#include "platform/host/numbered_moments.h"
#include "platform/host/window_options.h"
#include "platform/pc/machine.h"
#include "platform/pc/sound_output.h"

namespace host {

class LiveFrontend : public pc::Frontend {
  public:
    // Once the machine is built, before it is attached: what the window needs of it.
    virtual void attach(pc::Machine& /*machine*/) {}
    // False once a screenshot the window took by itself (F12) could not be written.
    virtual bool screenshotsWritten() const { return true; }
    // How the window's own saved moments (F11) get their text.
    virtual void saveMomentsWith(MomentText /*text*/) {}
    // What of it ended the run ("closing the window"), or nothing.
    virtual const char* endedRun() const { return nullptr; }
    // The launcher's notes about the demo's files (each said on stderr at the start: the DOS
    // path, the host file in full, what will go wrong), to show beside the demo's end screen.
    virtual void noteFiles(std::vector<std::string> /*notes*/) {}
    // Whether the window was taken away under the run (another program destroyed it): the
    // run then ends with status 1.
    virtual bool lost() const { return false; }
    // After the program's end and its outputs: shows the end its way (the window keeps a
    // message on the text screen until a key; the page keeps its last picture). status is
    // the run's exit status; interrupted() says that the user asked to stop (Ctrl+C) or
    // answered from the terminal (Enter).
    virtual void showEnd(pc::Machine& machine, int status,
                         const std::function<bool()>& interrupted) = 0;
};

// The window or the page, or nothing and why not ("no display", "built without a window").
std::unique_ptr<LiveFrontend> openLiveFrontend(const WindowOptions& options, std::string& whyNot);

// The card's output played live, its timeline following clock; nothing and why not (an
// empty reason when the build plays no sound).
std::unique_ptr<AudioDeviceFrontend> openSpeakers(pc::SoundOutput& output, const pc::Clock& clock,
                                                  std::string& whyNot);

}  // namespace host
