// The devices' turn by the processor's cycle count (see machine_clock.h).
// No device keeps time by it yet, so the turn only lifts the deadline.
#include "emulator/machine/machine_clock.h"

std::atomic<uint64_t> device_deadline = UINT64_MAX;

void machine_catch_up()
{
    device_deadline.store(UINT64_MAX, std::memory_order_relaxed);
}
