// What the module tells the page's script, every call of it in this one place: the
// functions of Module.page that page.js, touch.js and video.js define. The page's script
// calls the module only through the declared table of app/page/page_exports.h.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host::script {

// Hands the browser control for about delayMs (0: a bare yield, to paint and take input),
// or until wake: the program's stack waits meanwhile (Asyncify), so whatever calls this must
// be able to.
void pause(double delayMs);
// Input has come: a pause going on ends now (called while the program waits in it).
void wake();
// The module has a picture the canvas does not show: the page presents at the display's next
// refresh (taedquen_present) whichever picture the machine holds then.
void wantPicture();

// The picture's RGBA bytes, a view of the module's memory that the page reads before the
// call returns; frame: the frame whose picture it is, in the frame loop.
void present(std::span<const uint32_t> rgba, int width, int height, std::optional<uint64_t> frame,
             double machineMs);

// The run's state, in the words the page shows (page.js runState).
struct RunState {
    std::string_view mode;  // "normal", "paused", "fastForward"
    double framesPerSecond = 0;
    std::string_view wait;  // "none", "key", "line", "yesNo", "hold"
    std::string text;       // the status line
    std::string speed;      // the bar's speed
    std::string_view hint;  // a line for the visitor, or ""
    // The on-screen controls that show while the program waits as it does, by name.
    std::vector<std::string_view> controlsShown;
};
void runState(const RunState& state);

void programEnded(int status, std::string_view text);
// The start overlay's refusal: the demo cannot run, and why.
void refuse(std::string_view why);
// A host note, on the notes under the picture.
void note(std::string_view text);
// A line of the demo's texts for screen readers.
void say(std::string_view line);

// A key typed into the machine (by a control's name, or "keyboard"), and what the machine
// holds (controls and held host actions, by name).
void controlTyped(std::string_view control, uint16_t keyWord);
void controlsDown(const std::vector<std::string_view>& names);

// The video being recorded: a picture (its 4:2:0 bytes, a view; none: the one handed last)
// for count frames from firstFrame; the sound track's 8-bit samples; its end.
void videoFrames(std::optional<std::span<const uint8_t>> picture, uint64_t firstFrame,
                 uint32_t count);
void videoSound(std::span<const uint8_t> samples);
void videoEnd();

// The live sound: the card's 8-bit samples at rateHz; whether more is coming; the gaps the
// graph counted since the last call; dropping what it has not played.
void audioSamples(std::span<const uint8_t> samples, double rateHz);
void audioActive(bool active);
int audioTakeGaps();
void audioDrop();

}  // namespace host::script
