// The power-on pattern: splitmix64 from the seed, eight bytes a step, so
// that no seed (0 included) gives a run of zeros.
#include "emulator/machine/power_on.h"

#include "emulator/machine/memory.h"

void power_on_fill_ram(uint64_t seed) {
    uint64_t state = seed;
    for (uint32_t address = 0; address < 0xA000; address += 8) {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        for (int i = 0; i < 8; i++) atom_memory[address + i] = uint8_t(z >> (8 * i));
    }
}
