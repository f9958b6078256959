// The atom model's devices that keep time by the processor's cycles (the
// 6522, the live sound), in the devices' turn of the run loop.
#pragma once
#include <cstdint>

// Brings them up to `now` and lowers device_deadline to the next cycle one
// of them needs (machine_catch_up calls it in the atom model).
void atom_devices_catch_up(uint64_t now);
