// The debug and run flags that the run loop obeys and that the monitor,
// the function keys and the file menu change.  A record at the bottom of
// the emulator: every layer may read it, it includes nothing of theirs.
#pragma once
#include <cstdint>

// The initialisers are the program-start values: the record holds them
// before anything runs, and run_control_reset only brings them back.
struct RunControl {
    bool step_mode = false;
    bool xray_mode = false;
    bool debug_enabled = false;
    bool break_detect = false;
    bool continue_after_brk = false;
    uint16_t halt_address = 0xFFFF;
    uint16_t pause_ms = 0;
    bool stop_requested = false;
    uint16_t previous_pc = 0x00FF;
    uint8_t current_opcode = 0;
};
extern RunControl run_control;

void run_control_reset();          // program-start values
