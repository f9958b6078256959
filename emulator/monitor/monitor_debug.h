// The monitor's debugger commands (monitor_debug.cpp), reached from its
// command loop for the letters its maintenance commands leave free.
#pragma once

enum MonitorStep { MONITOR_NOT_MINE, MONITOR_STAY, MONITOR_RUN };

// The debugger's lines of the help text, after the maintenance ones.
void monitor_debug_help();
// MONITOR_RUN: the command set up a stop and the run is to go on.
MonitorStep monitor_debug_command(char letter, const char* line);
// With symbols loaded, a label after d, u, e, h, g or f stands for its value.
void monitor_symbol_argument(char letter);
