// The process-wide settings and the printer output that the Atom's printer
// port at B801 feeds.
#include "emulator/state/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

EmulatorSettings settings = {};

void settings_reset() {
    settings.debug_file_requested = 0;
    settings.printer_enabled = 0;
    settings.verbose = 0;
    memset(settings.printer_name, 0, sizeof settings.printer_name);
    memset(settings.debug_file_name, 0, sizeof settings.debug_file_name);
    settings.alt_boot_address = 0xFF3F;
    settings.debug_file = nullptr;
    settings.printer_stream = nullptr;
    settings.output_failed = false;
#if VANDOR_BUILD == 8
    settings.run_mode = 1;
#endif
}

bool show_load_messages() {
#if VANDOR_BUILD == 8
    return settings.run_mode == 0;
#else
    return settings.verbose != 0;
#endif
}

// The settings hold their start values before main runs.
static const bool settings_ready = (settings_reset(), true);

// A full disk or a closed pipe must not lose a printout silently: the first
// failed write is reported on the error stream.
static bool printer_failure_reported;

void printer_put(uint8_t value) {
    if (!settings.printer_enabled || !settings.printer_stream) return;
    if (fputc(value, settings.printer_stream) == EOF && !printer_failure_reported) {
        printer_failure_reported = true;
        settings.output_failed = true;
        fprintf(stderr, "Printer output to %s failed: %s\n", settings.printer_name[0] ? settings.printer_name : "lp",
                strerror(errno));
    }
}
