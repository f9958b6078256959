// What the run loop needs from the layers above the processor: the menus
// and the monitor that the function keys open, and the headless script's
// share of the instruction budget.  A plain list of functions that the
// front end (emulator/frontend/), the monitor (emulator/monitor/) and the
// script engine (emulator/script/) define; the processor includes nothing
// of theirs.  Their own headers include this one, so the compiler checks
// that both sides agree.
#pragma once
#include <cstdint>

// F1 and F2 (emulator/frontend/menus.cpp).
void help_menu();
void file_menu();
// F6, the halt address and step mode (emulator/monitor/monitor.cpp).
void maintenance_monitor();

// The headless script (emulator/script/script.cpp).  Instructions before
// the script's next turn: what is left of the pending wait, 0 when its turn
// is due (and always once it has ended).
uint64_t script_wait_left();
bool script_ended();
// The instruction budget ran out: the pending wait is over.
void script_wait_over();

// Programs waiting for the end of the boot (emulator/frontend/autostart.cpp):
// while some wait, the host's turn comes often and looks for it.
bool autostart_pending();
void autostart_poll();

// The debugger (emulator/monitor/debugger.cpp).  While it is armed, its bit
// IRQ_DEBUGGER in irq_lines brings the loop to attend() before every
// instruction; disarmed, nothing of it is reached.
extern bool debugger_armed;
// Before an instruction, registers in `cpu`: true when the run stops here
// (vandor: the monitor was entered; vandor8: the run returns to it).
bool debugger_before_instruction();
// The run loop took a hardware interrupt through `vector`.
void debugger_interrupt_taken(uint16_t vector);
// Ctrl-F12 (Ctrl-Shift-F12 with `load`) in the window (emulator/monitor/save_state.cpp).
void state_key(bool load);
