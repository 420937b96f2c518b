// The contract between the emulated PC and every frontend (the window, the page, the
// recorder, the terminal, the headless runs), in the machine's own terms. A frontend
// uses only what this header lists, so a rule about what a user sees, hears or types is
// written once, here or in the machine, never again in a frontend:
//
//   picture   Machine::display(): the picture as it was when the last vertical retrace
//             began, never one half drawn (retrace_latch.h). The one way to get it.
//   keys      Machine::typeKey(KeyStroke): what the BIOS keyboard interrupt does with a
//             key, Pause included (the hold ends on the next key, which it drops); typed
//             at a service point, it carries that point's stamp (Machine::inputStamp).
//   time      Machine::setPacer (pacer.h): a live frontend keeps machine time to the
//             host's; it never moves the machine's events.
//   sound     SoundOutput::addListener (sound_output.h): the card's timeline of samples.
//   waits     Machine::inputWait(): what the program waits for, told by the code that
//             waits (a key poll loop, a line read and what the line answers).
//   notes     Frontend::hostNote: what the host should tell the user beside the demo's
//             own screen; each frontend shows it its own way (stderr, the page's overlay).
//             Frontend::endRequested: why the machine itself ends the program.
//   console   Machine::setConsole (Console below): where the text console's writes are
//             mirrored (the terminal's stdout, the page's console log) and lines typed.
//   the run   Machine::setRunMode, setFramesPerSecond, requestBreak: the host's controls.
//   asks      Machine::nextKeyPollFrame, shownFrame, endedOnMessage: where the frame loop's
//             next key poll falls, which frame's picture the display shows, whether the
//             program ended on a message. The rules behind them are the machine's.
//   moments   Machine::moments() (moments.h): rewind, jumps, a moment reached; while a
//             seek runs the machine unseen only the frontends that say runsUnseen() are
//             called, and Frontend::momentReached tells the others where it came out.
//
// Every call from the machine to a frontend comes on the program's thread, at a service
// point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/machine_time.h"
#include "platform/pc/pacer.h"

namespace pc {

class Machine;

// A key as the keyboard interrupt receives it: a key word for the BIOS buffer (scan code
// high byte, character low byte), or the Pause key, which the BIOS handles itself and
// which puts nothing into the buffer.
struct KeyStroke {
    uint16_t keyWord = 0;
    bool pause = false;

    static constexpr KeyStroke word(uint16_t keyWord) { return {keyWord, false}; }
    static constexpr KeyStroke pauseKey() { return {0, true}; }
};

// How the host runs the machine: at its speed, stopped whole (clock, devices, sound), or
// fast-forward (the clock jumps over the program's waits, as fast as the host allows).
enum class RunMode : uint8_t { normal, paused, fastForward };

// What the program waits for, if it waits for the user: any key (a key poll loop), a line
// of text, a line that answers y or n, or Enter to end the hold of the start-up pause.
enum class InputWait : uint8_t { none, key, line, yesNo, hold };

// What a line read answers, as the code that reads it says.
enum class LineKind : uint8_t { text, yesNo, hold };

// The terminal side of the text console (the terminal in the launcher, a transcript in
// tests): a mirror of what the program writes on the text screen, and a second keyboard
// whose lines a line read types into the BIOS buffer.
class Console {
  public:
    virtual ~Console() = default;
    virtual void write(std::string_view text) = 0;
    enum class Input : uint8_t { none, line, ended };
    // A whole line typed at the terminal (without its end) when one has come; never waits.
    virtual Input takeLine(std::string& line) = 0;
    // For a line read that starts at machine time nowNs while no live frontend paces the
    // machine: a pacer that keeps machine time to the person at the terminal from now on
    // (line_input.h), or none where nobody types there.
    virtual Pacer* linePacer(TimeNs /*nowNs*/) { return nullptr; }
};

class Frontend {
  public:
    virtual ~Frontend() = default;
    // At every service point; cheap unless the frontend has work due.
    virtual void service(Machine&) {}
    // After each copy of a frame to video memory (frame = count so far) and each mode set.
    virtual void frameCopied(Machine&, uint64_t /*frame*/) {}
    virtual void modeSet(Machine&) {}
    // The next machine time at which the frontend will act by itself (a scripted key, a
    // held key's repeat): the waits stop there, in every run alike. Times not after now
    // are left to the service points still to come at now.
    virtual TimeNs nextEventTime(const Machine&) const { return never; }
    virtual void atExit(Machine&, int /*status*/) {}
    // The run mode or the machine's speed changed (the user's host keys).
    virtual void runChanged(Machine&) {}
    // What the program waits for changed (Machine::inputWait()).
    virtual void inputWaitChanged(Machine&) {}
    // A note for the user from the host's side (a file the demo will read wrongly, a
    // missing font); the machine keeps every note too (Machine::hostNotes).
    virtual void hostNote(Machine&, std::string_view /*note*/) {}
    // The machine itself asks the program to end (it waits for input that nothing will
    // give): why, for the user, when it asks.
    virtual void endRequested(Machine&, std::string_view /*why*/) {}
    // Whether keys may still come from it: a person can type into it now (an open
    // window), or a key script has keys due at later machine times.
    virtual bool takesKeys() const { return false; }
    // Whether it takes part in a run that goes on unseen (a seek, moments.h): an input's
    // source (a key script, the terminal's signals) does; what shows, sounds or writes the
    // run does not, and is told nothing until the moment.
    virtual bool runsUnseen() const { return false; }
    // A seek put the run at another moment (before or after where it was): what a frontend
    // keeps in machine time (a held key's repeat, its pacing, the sound it queued) starts
    // afresh from now; the display shows the moment's picture.
    virtual void momentReached(Machine&) {}
};

}  // namespace pc
