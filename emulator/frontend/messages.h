// Messages of the front end.  What DOS wrote to the standard error stream
// appeared on the screen, so it appears on the emulated screen; the fatal
// ones and the warnings of the start-up also reach the real standard error
// stream, where a user of the window or of a script still sees them.
#pragma once

// show_load_messages() is the settings' (emulator/state/settings.h).
#include "emulator/state/settings.h"

// Text for DOS's standard error stream, on the emulated screen ("\n" as "\r\n").
void screen_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same, also on the real standard error stream, for the messages that
// outlive the start-up screen (the run clears it); the program goes on.
void start_warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Only on the real standard error stream, beginning with the program's
// name: what the screen already told in DOS's words, for a user or a
// script that reads the error stream.
void host_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same, also on the real standard error stream; then the program ends.
[[noreturn]] void fatal_error(int status, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
