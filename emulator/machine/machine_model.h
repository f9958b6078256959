// Which machine the processor and the devices behave as.  MACHINE_CLASSIC is
// the emulator as it was built for the PCs of its time (instruction-counted
// pacing, a sync bit that flips on every read, the speaker through B003, no
// VIA, writable ROM).  MACHINE_ATOM behaves as the real Acorn Atom does
// (cycle timing, 60 Hz field sync, PC2 speaker, the 6522 VIA, ROM
// protection, chip-exact flags).  One switch that every device reads, not two
// copies of a device.
#pragma once
#include <cstdint>

enum MachineModel : uint8_t {
    MACHINE_CLASSIC = 0,
    MACHINE_ATOM = 1,
};
extern MachineModel machine_model;   // MACHINE_CLASSIC at program start
// "atom" or "classic" (declared for the window in host_services.h).
#include "emulator/pc/host_services.h"
