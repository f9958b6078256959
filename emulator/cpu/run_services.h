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
