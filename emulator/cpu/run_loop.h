// The run loop: runs of the processor with the function keys, the disk's
// interrupt request and the debug checks between instructions.
#pragma once
#include "emulator/state/run_control.h"

void run_emulation();
void run_cpu();
void dispatch_function_key();
void report_invalid_opcode();
void show_debug_status(int mask);
#if VANDOR_BUILD == 8
// vandor8's two runs, started by its start-up and its monitor.
void run_fast();
void run_debug();
#endif
