// Save states: the whole emulated machine in one file, so that a run can be
// stopped and taken up again exactly.  The format is described in
// docs/vandor.md ("Save state files"); save_state.cpp is its only reader
// and writer.
#pragma once
#include <cstddef>

#include "emulator/cpu/run_services.h"

constexpr unsigned STATE_FORMAT_VERSION = 2;   // 2: the VIA section

// Written to a temporary file beside `path` and renamed over it.
bool state_save(const char* path, char* error, size_t error_size);
// The machine takes the file's state, or, when the file is damaged,
// truncated, of another version or build, or names a disk image that will
// not open, stays exactly as it was (error set).
bool state_load(const char* path, char* error, size_t error_size);
// Ctrl-F12 in the window: the state to (Ctrl-Shift-F12: from) vandor.state in the
// current directory; the outcome on the standard error stream.
constexpr char STATE_KEY_FILE[] = "vandor.state";
// For a start from a state (--load-state): read and check the file now,
// take its state over before the first instruction of the run.
bool state_stage(const char* path, char* error, size_t error_size);
bool state_staged();
void state_apply_staged();
