// The run loop's one counter beside the flag tests: instructions until the
// host wants its turn (the script's next step, pacing, the window's quit).
#pragma once
#include <cstdint>

#include "emulator/pc/host_services.h"   // emulation_speed, request_emulation_speed

extern uint32_t run_budget;
// Called by run_cpu when run_budget has run out; loads a new budget.
void host_service();
// Settle the counter after the script changed what it waits for.
void rebudget();
uint64_t instructions_executed();
// 0: as fast as the host allows; N: N times a 1 MHz Atom.
void set_emulation_speed(unsigned multiple);
unsigned emulation_speed();
// From another thread (the window's key): the speed changes at the run
// loop's next host turn.
void request_emulation_speed(unsigned multiple);
// The run loop counts cycles for pacing: the speed is set, or the window
// may set it while the machine runs.
bool pacing_possible();
// Pacing starts counting afresh (the run starts, or resumes after a pause).
void restart_pacing();
