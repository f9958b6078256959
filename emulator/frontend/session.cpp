// The ways a session ends: closing what start-up opened, and leaving from
// places that have no caller to return to.
#include "emulator/frontend/session.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "emulator/frontend/messages.h"
#include "emulator/frontend/printer.h"
#include "emulator/machine/atommc.h"
#include "emulator/machine/disk.h"
#include "emulator/pc/console.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/program_name.h"
#include "emulator/state/settings.h"

namespace {
// Formats messages for the emulated screen, the standard error stream or both, and closes what the
// session writes to. Each message function builds its text with format_text; fatal_error then goes
// on to end_program, which runs emulator_shutdown before it leaves. shut_down lets the normal end
// of a session and end_program both ask for the closing, while only the first call does it.
bool shut_down = false;

// Measures with a null buffer first, then prints into a string of that length. The measuring pass
// works on a copy because vsnprintf uses up a va_list. A formatting error or an empty result gives
// an empty string.
std::string format_text(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

void put_on_screen(const std::string& text) {
    for (char c : text) {
        if (c == '\n') console_putc('\r');
        console_putc(c);
    }
}
}  // namespace

void screen_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    put_on_screen(format_text(format, args));
    va_end(args);
}

void start_warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = format_text(format, args);
    va_end(args);
    put_on_screen(text);
    fputs(text.c_str(), stderr);
}

void host_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = format_text(format, args);
    va_end(args);
    fflush(stdout);
    fprintf(stderr, PROGRAM_NAME ": %s", text.c_str());
}

void fatal_error(int status, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = format_text(format, args);
    va_end(args);
    put_on_screen(text);
    fflush(stdout);
    fputs(text.c_str(), stderr);
    end_program(status);
}

void emulator_shutdown() {
    if (shut_down) return;
    shut_down = true;
    close_printer_output();
    if (settings.debug_file) {
        bool flushed = fflush(settings.debug_file) == 0;
        // errno is kept at once, since fclose may change it; a failure of fclose counts only when
        // the flush went well, so the first cause is the one reported.
        int cause = errno;
        if (fclose(settings.debug_file) != 0 && flushed) {
            flushed = false;
            cause = errno;
        }
        if (!flushed) {
            settings.output_failed = true;
            fprintf(stderr, "Debug file not fully written\n" PROGRAM_NAME ": %s: %s\n",
#if VANDOR_BUILD == 8
                    "xray.xxx",
#else
                    settings.debug_file_name,
#endif
                    strerror(cause));
        }
        settings.debug_file = nullptr;
    }
    disk_close_images();
    atommc_close();
}

void end_program(int status) {
    emulator_shutdown();
    // Tested after the shutdown, which may itself set output_failed. Only 0 is replaced: a status
    // of 2 or 3 stays as it is.
    if (status == 0 && settings.output_failed) status = 1;
    fflush(nullptr);
    // The window's thread still owns the display; leave without running
    // the static destructors under its feet.
    if (host_kind == HOST_WINDOW) _exit(status);
    exit(status);
}
