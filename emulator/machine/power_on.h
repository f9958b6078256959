// What the atom model's RAM holds at power-on: static RAM comes up in a
// pattern of its own rather than all zero, and BASIC seeds RND from it
// (0008-000B).  Here the pattern comes from a seed, so a run repeats.
// The classic model keeps its memory all zero.
#pragma once
#include <cstdint>

// Fill 0000-9FFF (all the RAM an expanded Atom has, video memory included).
void power_on_fill_ram(uint64_t seed);
