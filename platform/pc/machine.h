// The emulated PC: one object that owns memory, the port bus, the clock and the devices,
// and carries out the BIOS and DOS services that platform/services.h offers the program.
// The program reaches the machine made current by a MachineScope.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/dos_files.h"
#include "platform/pc/frontend.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/line_input.h"
#include "platform/pc/memory.h"
#include "platform/pc/port_bus.h"
#include "platform/pc/real_mode.h"
#include "platform/pc/retrace_latch.h"
#include "platform/pc/text_screen.h"
#include "platform/pc/timed_device.h"
#include "platform/pc/vga.h"

namespace pc {

// Thrown to end the program: the process (or the test) sees status.
struct ProgramTermination {
    int status = 0;
};

struct MachineConfig {
    Clock::Kind clock = Clock::Kind::real;
    // Frames per second that copies to video memory may reach; 0 for no limit.
    double framesPerSecond = 70.0;
    // Machine time that one port access or BIOS status call costs.
    TimeNs portAccessNs = 1 * nsPerUs;
    // Virtual clock: how long the program may wait for input that nothing will ever bring
    // (no key script entry, no device event) before the machine asks it to end.
    TimeNs idleWithoutInputLimitNs = 600 * nsPerSecond;
};

struct MachineStats {
    uint64_t frames = 0;
    uint64_t audioBlocks = 0;
    // Every break in the sound while music was due: the card's timeline paused, or the
    // host's audio device ran dry.
    uint64_t audioGaps = 0;
    // The card's sample periods that its timeline paused for: music heard that much late.
    uint64_t audioLateSamples = 0;
    // The host's audio device, when one plays the card's sound (its frames at its rate):
    // frames never queued, to keep the sound in step with the machine, and frames of
    // silence played while sound was due.
    bool hostAudio = false;
    uint64_t hostAudioDroppedFrames = 0;
    uint64_t hostAudioShortFrames = 0;
};

class Machine {
  public:
    explicit Machine(MachineConfig config = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Clock& clock() { return clock_; }
    PortBus& ports() { return ports_; }
    Memory& memory() { return memory_; }
    Heap& heap() { return heap_; }
    Vga& vga() { return vga_; }
    // The picture a monitor shows: the VGA's at the last retrace start.
    RetraceLatch& display() { return display_; }
    // The frames copied to video memory when the display's picture was taken: the picture
    // of frame N gives N.
    uint64_t displayedFrames() {
        noteDisplayedFrames();
        return displayedFrames_;
    }
    KeyboardBuffer& keyboard() { return keyboard_; }
    DosFiles& files() { return files_; }
    TextScreen& textScreen() { return textScreen_; }
    MachineStats& stats() { return stats_; }
    const MachineConfig& config() const { return config_; }
    // A number of its own for every machine built in the process, from 1.
    uint64_t number() const { return number_; }
    TimeNs now() const { return clock_.now(); }

    void setConsole(Console* console) { console_ = console; }
    Console* console() { return console_; }
    void addFrontend(Frontend* frontend) { frontends_.push_back(frontend); }
    void addTimedDevice(TimedDevice* device) { timedDevices_.push_back(device); }
    void removeTimedDevice(TimedDevice* device);
    void setInterruptController(InterruptController* controller) { pic_ = controller; }

    // The service point: devices up to now, frontends, then pending interrupts and a
    // pending break request.
    void service();
    // Blocks (servicing) until machine time reaches deadline.
    void waitUntil(TimeNs deadline);
    // The program polls for something that only time or input can bring: sleeps (real
    // clock) or jumps (virtual clock) to the next event, at most to limit.
    void idleUntilEvent(TimeNs limit = never);
    TimeNs nextEventTime() const;

    // Interrupt vector table and the code addresses of interrupt procedures.
    FarPtr vector(uint8_t n) const { return vectors_[n]; }
    void setVector(uint8_t n, FarPtr address) { vectors_[n] = address; }
    FarPtr codeAddress(InterruptProcedure procedure);

    // Frames: a copy to video memory at the machine's speed.
    void copyFrameToVideo(const uint8_t* source, uint16_t count);
    uint64_t framesCopied() const { return stats_.frames; }
    // Tells the frontends that the video mode changed.
    void noteModeSet();
    // Once the program has ended: lets the clock pass to the next retrace start, so that
    // the display shows the end's screen (the program's last writes after the last retrace).
    void latchEndScreen();

    // Program end.
    [[noreturn]] void terminate(int status);
    [[noreturn]] void runtimeError(uint16_t errorNumber, uint16_t segment, uint16_t offset);
    void addExitProcedure(void (*procedure)()) { exitProcedures_.push_back(procedure); }
    void setBreakHandler(void (*handler)()) { breakHandler_ = handler; }
    // Asks the program to end at the next service point (Ctrl+C, a closed window).
    void requestBreak() { breakRequested_ = true; }
    bool breakRequested() const { return breakRequested_; }
    // Whether the program is ending because of such a request.
    bool endingOnRequest() const { return inBreakHandler_; }

    // The text console: written on the text screen and mirrored to the terminal (stdout
    // without a console); lines read from the keyboard.
    void consoleWrite(std::string_view text);
    void consoleMirror(std::string_view text);
    std::string consoleReadLine() { return lineInput_.read(*this); }
    // Whether a frontend takes keys from a person (a window).
    bool takesKeys() const;
    // What the host should tell the user beside the demo's own screen (the launcher prints
    // these on stderr at the end), such as why a file could not be read as the demo expects.
    void addHostNote(std::string note);
    const std::vector<std::string>& hostNotes() const { return hostNotes_; }

    // ---- The keyboard as the BIOS's keyboard interrupt sees it ------------------------
    // A key pressed, as the keyboard interrupt takes it: its word into the BIOS buffer;
    // while the Pause key holds the machine, it ends the hold instead and is dropped, as
    // the BIOS does. The Pause key itself halts the program at the next service point
    // until the next key, while devices and interrupts go on.
    void typeKey(KeyStroke key);
    bool biosPaused() const { return biosPaused_; }

    // ---- The host's control of the run ----------------------------------------------
    void setRunMode(RunMode mode);
    RunMode runMode() const { return runMode_; }
    // Frames per second that copies to video memory may reach; 0 for no limit.
    void setFramesPerSecond(double framesPerSecond);
    // What the program waits for now (a key at a key wait, a line at a prompt).
    InputWait inputWait() const;
    // Marks a line read of the console, and what the line answers, for as long as it lasts.
    class LineReadScope {
      public:
        LineReadScope(Machine& machine, LineKind kind);
        ~LineReadScope();
        LineReadScope(const LineReadScope&) = delete;
        LineReadScope& operator=(const LineReadScope&) = delete;

      private:
        Machine& machine_;
    };

    // Key polls and retrace polls in a row mean the program waits: let time pass to the
    // next event instead of spinning.
    void noteKeyPoll(bool found);
    // A blocking key read found the buffer empty: idles until something may bring a key.
    void waitForKey();
    void noteRetracePoll();

    // ReadKey's second half of an extended key (-1: none pending).
    int pendingExtendedScan = -1;

  private:
    void deliverInterrupts();
    // Runs the handler in vector n: the program's procedure or the BIOS's own.
    void runInterrupt(uint8_t n);
    void runExitProcedures();
    void holdWhilePaused();
    void noteDisplayedFrames();
    void holdForPauseKey();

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
    MachineStats stats_;
    Console* console_ = nullptr;
    std::vector<Frontend*> frontends_;
    std::vector<TimedDevice*> timedDevices_;
    InterruptController* pic_ = nullptr;
    std::array<FarPtr, 256> vectors_{};
    std::vector<InterruptProcedure> procedures_;
    std::vector<void (*)()> exitProcedures_;
    std::vector<std::string> hostNotes_;
    void (*breakHandler_)() = nullptr;
    bool breakRequested_ = false;
    bool inInterrupt_ = false;
    bool inBreakHandler_ = false;
    bool terminating_ = false;
    RunMode runMode_ = RunMode::normal;
    TimeNs displayedRetraceNs_ = -2;
    uint64_t displayedFrames_ = 0;
    bool inHostPause_ = false;
    bool biosPaused_ = false;
    bool inBiosPause_ = false;
    bool idling_ = false;
    bool waitingForKey_ = false;
    InputWait lineWait_ = InputWait::none;
    InputWait reportedWait_ = InputWait::none;  // what the frontends were last told
    uint64_t servicePoints_ = 0;
    uint64_t lastKeyPollService_ = 0;
    uint64_t lastRetracePollService_ = 0;
    int emptyKeyPolls_ = 0;
    TimeNs idleWithoutInputNs_ = 0;
    TimeNs lastFrameNs_ = 0;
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

// The code segment that codeAddress hands out addresses in; the BIOS's default handlers
// sit at F000h.
inline constexpr uint16_t programCodeSegment = 0x1000;
inline constexpr uint16_t biosSegment = 0xF000;

}  // namespace pc
