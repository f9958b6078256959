// Headless runs driven by a script file: timed key presses, waits counted
// in instructions, and dumps of the screens and memory.
#pragma once
#include <cstdint>

// Read and check the whole script; false after a message naming the line.
bool load_script(const char* path);
// The instruction budget ran out: the pending wait is over.
void script_wait_over();
// The emulator waits for or polls the keyboard outside instruction
// execution: the pending wait ends at once and the script goes on to its
// next wait.  script_run_until_key returns once a key is in the BIOS queue.
void script_run_until_key();
void script_poll();
// After the run: the output lines (text, atom, shot, mem) that are left are
// still written, so that a script can look at the screen the run ended on.
void script_finish();
// Instructions before the script's next turn: what is left of the pending
// wait, 0 when its turn is due (and always once it has ended).
uint64_t script_wait_left();
bool script_ended();
// A script's key name as the set-1 make code it sends (after E0 when
// extended); false for an unknown name.
bool script_key_code(const char* name, uint8_t* code, bool* extended);
