// The debug and run flags that the run loop obeys and that the monitor,
// the function keys and the file menu change.
#pragma once
#include <cstdint>

struct RunControl {
    bool step_mode;
    bool xray_mode;
    bool debug_enabled;
    bool break_detect;
    bool continue_after_brk;
    uint16_t halt_address;     // FFFF at program start
    uint16_t pause_ms;
    bool stop_requested;
    uint16_t previous_pc;
    uint8_t current_opcode;
};
extern RunControl run_control;

void reset_run_control();          // program-start values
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
