// Headless runs driven by a script file: timed key presses, waits counted
// in instructions, and dumps of the screens and memory.
#pragma once
#include <cstdint>

// The script's share of the run loop's budget (script_wait_left,
// script_ended, script_wait_over) and of the keyboard waits (script_poll,
// script_run_until_key).
#include "emulator/cpu/run_services.h"
#include "emulator/pc/host_services.h"

// The exit status of a run whose `until` reached its instruction limit
// (or could not go on) before its condition came.
constexpr int SCRIPT_UNTIL_STATUS = 3;

// Read and check the whole script; false after a message naming the line.
bool load_script(const char* path);
// After the run: the output lines (text, atom, shot, mem) that are left are
// still written, so that a script can look at the screen the run ended on.
void script_finish();
// A script's key name as the set-1 make code it sends (after E0 when
// extended); false for an unknown name.
bool script_key_code(const char* name, uint8_t* code, bool* extended);
