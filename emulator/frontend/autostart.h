// Programs that the command line or a profile names as .atm files wait
// here until the Atom has booted, since the ROMs' reset clears BASIC's
// program area: then they are placed (and the last one asked to run is
// started) from the host's turn in the run loop.
#pragma once
#include <cstdint>

#include "emulator/cpu/run_services.h"
#include "emulator/frontend/atm_file.h"

constexpr int AUTOSTART_PROGRAMS = 8;

struct AutostartProgram {
    AtmHeader header;
    bool run;
    uint8_t body[0x10000];
};
struct Autostart {
    int count;                      // programs waiting; 0 once they are placed
    bool run_option;                // --run: programs of the command line start
    uint32_t reads_before;          // keyboard_matrix_reads when the first was added
    AutostartProgram programs[AUTOSTART_PROGRAMS];
};
extern Autostart autostart;

// Reads the file and adds it to the waiting programs; false with load_error
// set (a file that does not load, or more than AUTOSTART_PROGRAMS).
bool autostart_add(const char* name, bool run);
// autostart_pending(): programs wait (count is not 0).  autostart_poll():
// from the host's turn while programs wait, places them once the Atom has
// read its keyboard as a ROM waiting for a key does.  Both are declared in
// run_services.h, for the run loop.
void autostart_reset();   // program-start state
