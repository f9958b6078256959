// The maintenance monitor: memory, registers, disassembly, files, and the
// commands that resume the run.
#pragma once

// maintenance_monitor(), which the run loop opens (F6, halt address, step mode).
#include "emulator/cpu/run_services.h"
