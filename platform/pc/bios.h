// The machine's BIOS, as far as the program reaches it, and the interrupt vector table it
// sets up (in memory at 0000:0000, four bytes a vector: offset, then segment).
//
//   int 10h  00h  set the video mode: 03h, 13h and 12h (vga.h); the text screen notes the
//                 mode (text_screen.h); AH 0 when set, 1 for a mode the VGA refuses
//            0Eh  the teletype, through the text console (text_screen.h)
//            0Fh  the current video mode
//   int 15h  86h  wait CX:DX microseconds, in machine time
//   int 16h  00h  take the next key word, waiting for one (idles: scheduler.h)
//            01h  whether a key word waits (it stays); costs a port access's time, and a
//                 run of empty ones is a key wait (scheduler.h)
//   int 09h       the keyboard interrupt, as typeKey: a key word into the buffer
//                 (keyboard.h); the Pause key holds the program at the next service point,
//                 devices and interrupts going on, until the next key, which it drops
//   vectors       each starts at the BIOS's default handler, F000:FF00+n, which ends the
//                 interrupt at the controllers: for 70h-77h at the slave, then the master;
//                 for the others at the master. IRQ 9's (71h) ends it at the slave and
//                 hands it on to IRQ 2's vector (0Ah), as an AT's BIOS does for a card
//                 jumpered to IRQ 2, whose line the AT wires to IRQ 9
//   the program's interrupt procedures get code addresses in segment 1000h (codeAddress);
//                 a vector set to one runs it
//   the CRT unit's KeyPressed and ReadKey over int 16h: an extended key reads as
//                 character 0 and then its scan code (the state between the two is here)
//
// Not emulated: int 10h's other functions (the cursor, scrolling, pages, the palette and
// DAC calls: the program writes the DAC's ports itself), int 16h 02h (shift flags), 05h
// (stuffing the buffer) and the extended 10h-12h, int 15h's other functions, int 1Ah
// (the clock), the BIOS data area beyond the mode, columns, rows and cursor (text_screen.h),
// and the timer interrupt (no 8253 ticks: waits run on the machine's clock).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/frontend.h"
#include "platform/pc/machine_time.h"
#include "platform/pc/real_mode.h"
#include "platform/pc/state_bytes.h"

namespace pc {

class Machine;

// The code segment that codeAddress hands out addresses in; the BIOS's default handlers
// sit at F000h.
inline constexpr uint16_t programCodeSegment = 0x1000;
inline constexpr uint16_t biosSegment = 0xF000;

class Bios {
  public:
    // Fills the vector table with the default handlers, as the BIOS's start-up does.
    explicit Bios(Machine& machine);
    Bios(const Bios&) = delete;
    Bios& operator=(const Bios&) = delete;

    // ---- int 10h ----------------------------------------------------------------------
    // 00h: gives AH as the BIOS leaves it (0 on success). Tells the frontends.
    uint8_t setVideoMode(uint8_t mode);
    // 0Fh.
    uint8_t videoMode() const;

    // ---- int 16h ----------------------------------------------------------------------
    // 01h.
    bool keyWaiting();
    // 00h.
    uint16_t readKey();

    // ---- int 15h ----------------------------------------------------------------------
    // 86h.
    void wait(uint32_t intervalUs);

    // ---- The keyboard interrupt -------------------------------------------------------
    // A key pressed, as the keyboard interrupt takes it: its word into the buffer; while
    // the Pause key holds the machine, it ends the hold instead and is dropped. typed is
    // the service point where it came.
    void typeKey(KeyStroke key, InputStamp typed);
    bool paused() const { return paused_; }
    // At a service point outside a handler: while the Pause key holds the program, loops
    // as the BIOS does inside the keyboard interrupt with interrupts on (devices, their
    // interrupts and the frontends go on; the program does not).
    void holdWhilePaused();

    // ---- The CRT unit's KeyPressed and ReadKey ----------------------------------------
    // Each starts with a service point unless the second half of an extended key is due.
    bool crtKeyPressed();
    char crtReadKey();

    // ---- Interrupt vectors ------------------------------------------------------------
    FarPtr vector(uint8_t n) const;
    void setVector(uint8_t n, FarPtr address);
    // The code address of a program's interrupt procedure, the same one each time.
    FarPtr codeAddress(InterruptProcedure procedure);
    // Runs the handler that vector n holds: the program's procedure or the BIOS's own.
    void runInterrupt(uint8_t n);

    void saveState(StateWriter& out) const;
    void restoreState(StateReader& in);

  private:
    Machine& machine_;
    std::vector<InterruptProcedure> procedures_;
    bool paused_ = false;
    bool inPauseHold_ = false;
    // ReadKey's second half of an extended key (-1: none pending).
    int pendingExtendedScan_ = -1;
};

}  // namespace pc
