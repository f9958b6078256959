// The emulator's process-wide records at their program-start state for a
// fuzz target: in-memory PC, machine, keyboard, disk controller, settings.
#pragma once

void emulator_fuzz_init();     // once: scratch directory, in-memory host
void emulator_fuzz_reset();    // before each input
