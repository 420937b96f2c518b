// The SDL2 window: shows the VGA's current mode through the DAC at 4:3 with sharp pixels
// (integer or aspect scaling), resizable, Alt+Enter for fullscreen (no mouse cursor
// there), F12 for a numbered screenshot in the current folder; presents at most once per
// display refresh, through SDL's renderer on a GPU, else by writing what changed of the
// scaled picture into the window's own framebuffer. Other keys go into the BIOS buffer as
// scan codes (by key position), a held one repeating as the PC's typematic does, in machine
// time; closing the window asks the program to end through its own exit, and so does its
// destruction by another program (with status 1); the display's loss ends the run at once
// with every output finished (display_loss.h). The machine's time is kept to the host's
// (host_pacer.h), the waits sleeping until the next event, retrace or present. When the
// program has ended with text on the text screen, the window keeps showing it until a key.
// F11 saves the moment shown, Alt+Backspace held rewinds, Alt+Left and Alt+Right jump 5 s
// (host_actions.h); a jump's or a rewind's moment is presented at once.
// It wires its parts: its input (window_input.h), its screen (window_screen.h) and the way it
// presents (presenter.h).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/live_frontend.h"
#include "platform/host/window_options.h"
#include "platform/pc/machine.h"

namespace host {

class SdlWindow : public LiveFrontend {
  public:
    // Gives nothing and why: noDisplay ("no display (DISPLAY=:9 could not be opened)") or
    // "no window (SDL's reason)".
    static constexpr std::string_view noDisplay = "no display";
    static std::unique_ptr<SdlWindow> open(std::string& whyNot, const WindowOptions& options = {});
    ~SdlWindow() override;

    // Paces the machine to the host's clock (host_pacer.h).
    void attach(pc::Machine& machine) override;
    void service(pc::Machine& machine) override;
    // The next repeat of a held key or pad input.
    pc::TimeNs nextEventTime(const pc::Machine& machine) const override;
    void frameCopied(pc::Machine& machine, uint64_t frame) override;
    void modeSet(pc::Machine& machine) override;
    // The first time the program waits for the user, a terminal on stdin is told where.
    void inputWaitChanged(pc::Machine& machine) override;
    // False once an F12 screenshot could not be written (it was reported).
    bool screenshotsWritten() const override;
    void saveMomentsWith(MomentText text) override;
    void momentReached(pc::Machine& machine) override;
    bool takesKeys() const override;
    const char* endedRun() const override;
    bool lost() const override;
    void noteFiles(std::vector<std::string> notes) override;
    // The readers' notes (a file with lines that end in LF alone), for the end's title too.
    void hostNote(pc::Machine& machine, std::string_view note) override;

    // After the program's end: while the text screen holds text (a message, a declined
    // prompt) and the end was not asked for (a closed window, Ctrl+C), shows it with a
    // title that says so, with the notes about the demo's files (and a terminal on stdin a
    // line), until a key, closing the window or interrupted() (Ctrl+C or Enter in the
    // terminal). A blank screen returns at once.
    void showEndUntilKey(pc::Machine& machine, const std::function<bool()>& interrupted);
    void showEnd(pc::Machine& machine, int /*status*/,
                 const std::function<bool()>& interrupted) override {
        showEndUntilKey(machine, interrupted);
    }

    struct Impl;

  private:
    explicit SdlWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
