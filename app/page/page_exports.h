// What the module offers the page's script: every function the page may call, declared once
// here. The build exports these and no others (page_exports.cmake reads this file for the
// link's EXPORTED_FUNCTIONS and for the table the page's wrapper, module.js, makes its calls
// from), and page_exports.cpp defines them over the page's session (page_session.h).
//
// The values that cross go by their type here (the wrapper passes them by it):
//   PageText     a string: UTF-8 with a NUL at its end, in the module's heap (never its stack,
//                which a flight of megabytes would overflow), freed once the call has returned
//   PageBytes    a Uint8Array's bytes, and PageFloats a Float32Array's values, in the heap
//                likewise; the PageLength after one is its length, which the wrapper fills in
//   int          a number
//   PageAnswer   JSON in the heap, {"value": ...}, or {"error": why} when the module refuses
//                what was asked (why in the launcher's words, for the visitor); the wrapper
//                frees it and gives the value or throws the refusal
//   PageAwaited  an int that comes once the call ends: the call runs the demo, whose waits give
//                the browser control back, so the page awaits it
// Every call but the awaited one is made directly, never through ccall: the demo may be
// asleep in one of its waits, which ccall would take for the call's own.
#pragma once

#include <cstdint>

using PageText = const char*;
using PageBytes = const uint8_t*;
using PageFloats = const float*;
using PageLength = int;
using PageAnswer = char*;
using PageAwaited = int;

extern "C" {

// ---- The page's address and its flights --------------------------------------------------
// The flights the address names (keys=@URL), for the page to fetch: their addresses, in order;
// or why the launcher refuses the address.
PageAnswer taedquen_query_flights(PageText query);
// A flight the address names, as fetched: replayed in its place. One never given is left out
// of the run (the page has said why).
void taedquen_flight_fetched(PageText address, PageText keyFile);
// A flight picked or dropped on the overlay, replayed after the address's: how many entries its
// key file has, or why the launcher refuses it (and no flight picked is replayed then).
PageAnswer taedquen_pick_flight(PageText keyFile);
// No flight picked is replayed (the one picked could not be read).
void taedquen_drop_picked_flight();
// What the address sets, with its flights and the picked one: the lines for the overlay and the
// bar's speed; or why the launcher refuses it.
PageAnswer taedquen_query_in_force(PageText query);

// ---- The visitor's files -----------------------------------------------------------------
// The kinds of file the visitor may give, in the order they are placed (the setup file first:
// it names where the others go): [name, label] each.
PageAnswer taedquen_file_kinds();
// What the demo takes a file of this name for: a kind's name, "flight" for a key file, or null
// when the visitor has to say.
PageAnswer taedquen_file_kind(PageText fileName);
// The DOS path where the demo reads a file of the kind, by the setup file placed so far.
PageAnswer taedquen_file_place(PageText kind);
// Whether the browser is to decode a sound file given as the music, and at what rate: the rate
// the demo plays it at by the setup file placed so far, or 0 where its bytes are what the demo
// plays already.
int taedquen_music_decode_rate(PageBytes data, PageLength size);
// Places the music made from a sound file where the demo reads it (page_music.h): from the
// browser's decoding of it, its channels one after the other at decodedRateHz (none, and why in
// decodeError, where it could not), or from its bytes; its DOS path and a note on what was
// made of it, or why not.
PageAnswer taedquen_place_music(PageText fileName, PageBytes data, PageLength size,
                                PageFloats decoded, PageLength samples, int channels,
                                int decodedRateHz, PageText decodeError);
// How the page's audio graph opens at the start, before the card has played: {rateHz, the
// music's by the setup file placed so far; prebufferMs, as the window's device holds}.
PageAnswer taedquen_live_sound();
// Places a file of the kind where the demo reads it: its DOS path, or why not.
PageAnswer taedquen_place_user_file(PageText kind, PageBytes data, PageLength size);
// Puts back the bundled file at a DOS path a file was placed at, or every one ("").
void taedquen_take_back_user_file(PageText dosPath);
// What the demo will make of the file placed for the kind, with the files placed so far:
// {"refused": whether it is to be taken back, "lines": what to show with it}.
PageAnswer taedquen_file_verdict(PageText kind);

// ---- The run -----------------------------------------------------------------------------
// Runs the demo once, from its start to its end (the page has been told the end): its exit
// status.
PageAwaited taedquen_run(PageText query);
// The flight so far (the run going on) or the last run's whole flight, as a key file.
PageAnswer taedquen_flight();
// The video of the run going on: starts it and gives its sound's rate, or 0 when no run goes
// on; and ends it (what it holds goes to the page, then Module.page.video.end).
int taedquen_video_start();
void taedquen_video_stop();
// At the display's refresh, when the page was asked for it (Module.page.wantPicture): the
// machine's latest picture on the canvas, if the canvas does not show it yet. Called between
// two of the run's service points, while the demo waits for the browser.
void taedquen_present();
// Where a picture imageWidth pixels wide goes in a space of the page, in device pixels, by the
// window's own rule: {x, y, width, height}.
PageAnswer taedquen_picture_rect(int imageWidth, int spaceWidth, int spaceHeight);

// ---- The emulator's controls and the demo's keys -----------------------------------------
// The on-screen controls (their names, effects, the key words they type, whether they ever go
// on the screen, the one a tap on the picture presses), and the gamepad's inputs with what each
// holds, the values the page hands over of a pad and its help.
PageAnswer taedquen_controls();
// A host action by its name, pressed (down != 0) or, a held one, let go.
void taedquen_host_action(PageText name, int down);
// An on-screen control, by its place in the table, pressed (down != 0) or let go.
void taedquen_control(int control, int down);
// A gamepad of the browser's standard mapping as it stands: its 17 button values (0 to 1) then
// its 4 stick axes (-1 to 1); and one gone.
void taedquen_gamepad(int pad, PageFloats values, PageLength count);
void taedquen_gamepad_gone(int pad);
// Whether a gamepad's values press what starts the demo on the overlay and starts it again
// after its end (the button that is Enter in the demo's title screens): 1 or 0.
int taedquen_gamepad_starts(PageFloats values, PageLength count);

}  // extern "C"
