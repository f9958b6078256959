// The help screen, the File I/O menu with its dialogs, and their line input.
#pragma once
#include <cstdint>

void help_menu();
void file_menu();
void disk_image_dialog();
void program_load_dialog();
void intel_hex_dialog();
void program_save_dialog();

// Returns the key that ended the input (1B: cancelled).  `limit` counts the
// NUL on entry and holds the number of characters stored on return.
int input_line(char* buffer, int& limit);
// pick_file with the 80x25 screen saved and put back: 0 chosen, 1 nothing
// matched, 2 Esc.
int pick_file_keeping_screen(char* path);
