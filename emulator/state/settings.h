// The emulator's process-wide settings, filled by the command line and the
// profiles file and read by the CPU, memory and loader code.  A record at
// the bottom of the emulator: every layer may read it, it includes nothing
// of theirs.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int FILE_NAME_CHARS = 64;   // 63 characters and NUL

struct EmulatorSettings {
    uint16_t debug_file_requested;
    uint16_t printer_enabled;
    uint16_t verbose;
    char printer_name[FILE_NAME_CHARS];
    char debug_file_name[FILE_NAME_CHARS];
    uint16_t alt_boot_address;       // FF3F
    FILE* debug_file;
    FILE* printer_stream;            // a file, the print spooler's pipe, or null
    bool output_failed;              // an output was not fully written: the run ends with status 1
#if VANDOR_BUILD == 8
    uint16_t run_mode;               // 1 run mode (run_fast), 0 maintenance mode
#endif
};
extern EmulatorSettings settings;

void settings_reset();               // program-start values
// Send one byte to the printer output (B801 writes).
void printer_put(uint8_t value);
// Whether loads report what they load: vandor: the verbose flag; vandor8:
// maintenance mode.
bool show_load_messages();
