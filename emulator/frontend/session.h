// How a session ends from deep inside: the run loop's host checks and the
// key waits call these when the user or the script leaves.
#pragma once
// end_program, declared for the host layer's key waits.
#include "emulator/pc/host_services.h"

// Close the printer output, the debug file and the disk images (once).
void emulator_shutdown();
// end_program(status): leave the program at once with `status` after
// emulator_shutdown; used where no caller can be returned to (fatal
// start-up errors, a quit while the emulator waits for a key).
