// The monitor's debugger commands (monitor_debug.cpp), reached from its
// command loop for the letters its maintenance commands leave free.
#pragma once
#include <cstddef>
#include <cstdint>

enum MonitorStep { MONITOR_NOT_MINE, MONITOR_STAY, MONITOR_RUN };

// The debugger's lines of the help text, after the maintenance ones.
void monitor_debug_help();
// MONITOR_RUN: the command set up a stop and the run is to go on.
MonitorStep monitor_debug_command(char letter, const char* line);
// With symbols loaded, a label after d, u, e, h, g or f stands for its value.
void monitor_symbol_argument(char letter);
// With symbols loaded: word `index` (0-based, the command letter being
// word 0) of the line when it is a label, as its value.  For the addresses
// of l and w, which follow a file name.
bool monitor_label_word(const char* line, int index, uint16_t* value, char* next_word, size_t next_size);
