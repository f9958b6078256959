// Choose a file from the names matching a DOS path pattern, shown in
// columns on the text screen and picked with the cursor keys.  Draws through
// the console of picker_console.h and reads keys with bios_wait_key().
#pragma once
#include <cstdint>

// `path` holds the pattern on entry (capacity `path_size`, 64 in the emulator,
// 4096 in filepick).  0: chosen with Enter, path holds it; 1: nothing matched,
// path holds the completed pattern; 2: Esc (the emulator's form).
uint16_t pick_file(char* path, int path_size);

// Set by filepick: Esc gives 0 with an empty path, and no top line is drawn.
extern bool picker_standalone;
