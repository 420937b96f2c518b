// The browser's monotonic clock in milliseconds (emscripten_get_now), declared as what it
// is, a call that throws nothing: a call that may throw goes out through the script and
// back (invoke_*) wherever an exception would have something to undo.
#pragma once

extern "C" __attribute__((import_module("env"), import_name("emscripten_get_now"), nothrow)) double
page_clock_ms(void);
