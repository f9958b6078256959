// The devices' turn by the processor's cycle count (see machine_clock.h):
// in the atom model the devices that keep time by it (atom_devices.cpp).
#include "emulator/machine/machine_clock.h"

#include "emulator/machine/atom_devices.h"
#include "emulator/machine/machine_model.h"

std::atomic<uint64_t> device_deadline = UINT64_MAX;

void machine_catch_up()
{
    device_deadline.store(UINT64_MAX, std::memory_order_relaxed);
    if (machine_model == MACHINE_ATOM) atom_devices_catch_up(cpu_cycles);
}
