// The emulated PC: the owner that builds its parts and wires them together. The program's
// service calls (platform/services.cpp) reach the machine made current by a MachineScope
// and go to its parts:
//
//   memory, heap     memory.h        1 MiB of conventional memory, the program's heap
//   port bus         port_bus.h      the devices' ports (portMap() lists who has which)
//   clock            clock.h         machine time; a live frontend's pacer (pacer.h)
//   VGA, display     vga.h, retrace_latch.h   the picture; what a monitor shows of it
//   keyboard buffer  keyboard.h      the BIOS's key words
//   text console     text_screen.h, line_input.h   the teletype, DOS's line read
//   files            dos_files.h     DOS's files on host folders
//   scheduler        scheduler.h     service points, waits, idling, the poll heuristics
//   BIOS             bios.h          int 10h, 15h, 16h, the keyboard interrupt, vectors
//   program end      program_end.h   int 21h 4Ch, runtime errors, the break request
//   moments          moments.h       the run's record, keyframes, seeks and the rewind
//   frontends        frontend.h      what a host attaches (the contract is written there)
//
// The DMA and interrupt controllers and the sound card are not built here: SoundDevices
// (sound_devices.h) adds them, as a card is added to a PC. What the host does with the
// machine (a window, sound, stdout, stderr, sleeping) lives in the frontends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/bios.h"
#include "platform/pc/clock.h"
#include "platform/pc/dos_files.h"
#include "platform/pc/frontend.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/line_input.h"
#include "platform/pc/machine_part.h"
#include "platform/pc/memory.h"
#include "platform/pc/moments.h"
#include "platform/pc/pacer.h"
#include "platform/pc/port_bus.h"
#include "platform/pc/program_end.h"
#include "platform/pc/real_mode.h"
#include "platform/pc/retrace_latch.h"
#include "platform/pc/scheduler.h"
#include "platform/pc/text_screen.h"
#include "platform/pc/vga.h"

namespace pc {

struct MachineConfig {
    // Frames per second that copies to video memory may reach; 0 for no limit.
    double framesPerSecond = 70.0;
    // Machine time that one port access or BIOS status call costs.
    TimeNs portAccessNs = 1 * nsPerUs;
    // How long the program may wait for input that nothing will ever bring (no window, no
    // key script entry, no device event) before the machine asks it to end.
    TimeNs idleWithoutInputLimitNs = 600 * nsPerSecond;
};

struct MachineStats {
    uint64_t frames = 0;
    uint64_t audioBlocks = 0;
    // Every pause of the card's timeline while music was due (an audio device's own
    // breaks are the device frontend's count).
    uint64_t audioGaps = 0;
    // The card's sample periods that its timeline paused for: music heard that much late.
    uint64_t audioLateSamples = 0;
};

class Machine {
  public:
    explicit Machine(MachineConfig config = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // ---- The parts --------------------------------------------------------------------
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    PortBus& ports() { return ports_; }
    Memory& memory() { return memory_; }
    const Memory& memory() const { return memory_; }
    Heap& heap() { return heap_; }
    Vga& vga() { return vga_; }
    const Vga& vga() const { return vga_; }
    KeyboardBuffer& keyboard() { return keyboard_; }
    DosFiles& files() { return files_; }
    const DosFiles& files() const { return files_; }
    TextScreen& textScreen() { return textScreen_; }
    Scheduler& scheduler() { return scheduler_; }
    Bios& bios() { return bios_; }
    ProgramEnd& programEnd() { return programEnd_; }
    MachineStats& stats() { return stats_; }
    Moments& moments() { return moments_; }
    const Moments& moments() const { return moments_; }
    const MachineConfig& config() const { return config_; }
    // A number of its own for every machine built in the process, from 1.
    uint64_t number() const { return number_; }
    TimeNs now() const noexcept { return clock_.now(); }

    // ---- What frontends use (frontend.h) ----------------------------------------------
    void setConsole(Console* console);
    Console* console() { return console_; }
    void addFrontend(Frontend* frontend);
    // The frontends the machine calls now: all of them, or while the run goes on unseen
    // those that take part in it (Frontend::runsUnseen).
    const std::vector<Frontend*>& frontends() const { return active_; }
    const std::vector<Frontend*>& attachedFrontends() const { return frontends_; }
    // Whether keys may still come: a frontend takes keys from a person (a window) or has
    // keys due; while a seek replays the run's record, as in the run recorded.
    bool keysMayCome() const;
    // The same, asked by the program's side (a line read, an idle), which the run's record
    // keeps where it first finds that none may come (input_log.h).
    bool takesKeys();
    // The live frontend that keeps machine time to the host's (pacer.h), or none: a
    // headless run's time passes as fast as the host allows.
    void setPacer(Pacer* pacer);
    Pacer* pacer() const { return pacer_; }
    // The live frontend's pacer also while the run goes on unseen (which no pacer holds).
    Pacer* livePacer() const { return unseen_ ? unseenPacer_ : pacer_; }

    // The picture a monitor shows: the VGA's at the last retrace start.
    RetraceLatch& display() { return display_; }
    // The frames copied to video memory when the display's picture was taken: the picture
    // of frame N gives N.
    uint64_t displayedFrames() {
        noteDisplayedFrames();
        return displayedFrames_;
    }
    // In the frame loop (mode 13h, where only the frame loop polls the keyboard), the frame
    // whose key poll comes next: frame N's poll follows frame N - 1's copy. Nothing
    // outside it.
    std::optional<uint64_t> nextKeyPollFrame() const;
    // In the frame loop, the frame whose picture the display shows (displayedFrames).
    std::optional<uint64_t> shownFrame();
    // Once the program has ended: whether it ended on a message, the text screen holding
    // text and the end not asked for (a closed window, Ctrl+C).
    bool endedOnMessage() const;
    // Lets the clock pass to the next retrace start, so that the display shows what the
    // program wrote after the last one: the end's screen once the program has ended (its
    // last writes), a frame just copied where a page's flight ends.
    void latchEndScreen();

    // A key pressed, as the BIOS's keyboard interrupt takes it (Bios::typeKey), stamped
    // with the service point where it came.
    void typeKey(KeyStroke key);
    // Where an input entering now enters (Scheduler::stamp).
    InputStamp inputStamp() const { return scheduler_.stamp(); }
    // What the program waits for now (a key at a key wait, a line at a prompt).
    InputWait inputWait() const { return scheduler_.inputWait(); }

    void setRunMode(RunMode mode);
    RunMode runMode() const { return runMode_; }
    // Frames per second that copies to video memory may reach; 0 for no limit.
    void setFramesPerSecond(double framesPerSecond);
    // Asks the program to end at the next service point (Ctrl+C, a closed window).
    void requestBreak();
    // Where the first request since the last one was taken came: the stamp of its service
    // point, or nothing for one that came between service points (a frame's copy).
    std::optional<InputStamp> breakStamp() const { return breakStamp_; }
    bool breakRequested() const { return programEnd_.breakRequested(); }
    // Whether the program is ending because of such a request.
    bool endingOnRequest() const { return programEnd_.endingOnRequest(); }
    // The machine's own request to end the program, and why (told to every frontend).
    void requestEnd(std::string_view why);

    // What the host should tell the user beside the demo's own screen, such as why a file
    // could not be read as the demo expects: told to every frontend, and kept.
    void addHostNote(std::string note);
    const std::vector<std::string>& hostNotes() const { return hostNotes_; }

    // ---- Moments (moments.h) ----------------------------------------------------------
    // Parts built outside the machine (the sound devices), which keyframes keep too.
    void addPart(MachinePart* part) { parts_.push_back(part); }
    void removePart(MachinePart* part) { std::erase(parts_, part); }
    // Every part's state but memory and the VGA's surface, which a keyframe keeps apart;
    // restoring leaves the run mode and the frontends as they are.
    void saveParts(StateWriter& out) const;
    void restoreParts(StateReader& in);
    // Unseen: the frontends that show, sound or write hear nothing, the console mirrors
    // nothing, no pacer holds the machine back, the display takes no pictures.
    void setUnseen(bool unseen);
    bool unseen() const { return unseen_; }
    // The display shows the VGA's picture now, a moment's that a seek reached.
    void showMomentNow();
    // A number of its own again, as a program loaded anew (platform::machineNumber).
    void renumber();

    // ---- For the services and the parts -----------------------------------------------
    // The text console: written on the text screen and mirrored to the console (nowhere
    // without one); lines read from the keyboard.
    void consoleWrite(std::string_view text);
    void consoleMirror(std::string_view text);
    std::string consoleReadLine() { return lineInput_.read(*this); }

    // Frames: a copy to video memory at the machine's speed.
    void copyFrameToVideo(const uint8_t* source, uint16_t count);
    // The same copy from a caller that knows that source changed since its last copy only
    // in the runs changed: only they are moved, unless video memory may no longer hold that
    // last copy (none yet from source, a mode set since), when the whole is.
    void copyFrameChangesToVideo(const uint8_t* source, uint16_t count, const ByteRun* changed,
                                 int changedCount);
    uint64_t framesCopied() const { return stats_.frames; }
    // Tells the frontends that the video mode changed.
    void noteModeSet();
    // At a service point: the display takes the picture of a retrace that began.
    void latchDisplay(TimeNs now);

  private:
    void noteDisplayedFrames();
    void tellRunChanged();
    void moveFrame(const uint8_t* source, uint16_t count);
    void finishFrameCopy();

    uint64_t number_ = 0;
    MachineConfig config_;
    Clock clock_;
    PortBus ports_;
    Memory memory_;
    Heap heap_;
    Vga vga_;
    RetraceLatch display_{vga_};
    KeyboardBuffer keyboard_;
    DosFiles files_;
    TextScreen textScreen_;
    LineInput lineInput_;
    Scheduler scheduler_{*this};
    Bios bios_{*this};
    ProgramEnd programEnd_{*this};
    MachineStats stats_;
    Moments moments_{*this};
    std::vector<MachinePart*> parts_;
    Console* console_ = nullptr;
    std::vector<Frontend*> frontends_;
    std::vector<Frontend*> active_;
    Pacer* pacer_ = nullptr;
    bool unseen_ = false;
    Console* unseenConsole_ = nullptr;
    Pacer* unseenPacer_ = nullptr;
    std::optional<InputStamp> breakStamp_;
    std::vector<std::string> hostNotes_;
    RunMode runMode_ = RunMode::normal;
    TimeNs displayedRetraceNs_ = -2;
    // What the last frame copy moved, and the VGA's mode sets then.
    const uint8_t* lastFrameSource_ = nullptr;
    uint16_t lastFrameCount_ = 0;
    uint64_t lastFrameModeSets_ = 0;
    uint64_t displayedFrames_ = 0;
};

// The machine the program's service calls go to.
Machine& currentMachine();
class MachineScope {
  public:
    explicit MachineScope(Machine& machine);
    ~MachineScope();
    MachineScope(const MachineScope&) = delete;
    MachineScope& operator=(const MachineScope&) = delete;

  private:
    Machine* previous_;
};

}  // namespace pc
