// The 6847's field sync from the cycle count: both clocks counted from the
// same start, the 6847's clocks as a whole part of the processor's.
#include "emulator/machine/field_sync.h"

namespace {
// The 6847 clock ticks that have begun by processor cycle `cycle`.
uint64_t vdg_clocks(uint64_t cycle) {
    return uint64_t((unsigned __int128)cycle * VDG_CLOCK_HZ / CPU_CLOCK_HZ);
}

// The first processor cycle by which 6847 clock `clock` has begun.
uint64_t cycle_of_clock(uint64_t clock) {
    unsigned __int128 scaled = (unsigned __int128)clock * CPU_CLOCK_HZ;
    return uint64_t((scaled + VDG_CLOCK_HZ - 1) / VDG_CLOCK_HZ);
}

// The field the last question fell in, as processor cycles: the kernel
// polls FS in tight loops, and each answer inside the same field is then
// two compares instead of a 128-bit division.
struct FieldCycles {
    uint64_t start, fall, end;
};
FieldCycles field_cycles = {0, 0, 0};
}  // namespace

bool field_sync_high(uint64_t cycle) {
    if (cycle < field_cycles.start || cycle >= field_cycles.end) {
        uint64_t field = vdg_clocks(cycle) / VDG_FIELD_CLOCKS;
        field_cycles.start = cycle_of_clock(field * VDG_FIELD_CLOCKS);
        field_cycles.fall = cycle_of_clock(field * VDG_FIELD_CLOCKS + VDG_FS_FALL_CLOCK);
        field_cycles.end = cycle_of_clock((field + 1) * VDG_FIELD_CLOCKS);
    }
    return cycle < field_cycles.fall;
}

uint64_t field_sync_next_fall(uint64_t cycle) {
    uint64_t field = vdg_clocks(cycle) / VDG_FIELD_CLOCKS;
    uint64_t fall = cycle_of_clock(field * VDG_FIELD_CLOCKS + VDG_FS_FALL_CLOCK);
    if (fall <= cycle) fall = cycle_of_clock((field + 1) * VDG_FIELD_CLOCKS + VDG_FS_FALL_CLOCK);
    return fall;
}
