// The help screen, the File I/O menu with its dialogs, and their line input.
#pragma once
#include <cstdint>

// help_menu and file_menu, which the run loop's F1 and F2 open.
#include "emulator/cpu/run_services.h"

void disk_image_dialog();
void program_load_dialog();
void intel_hex_dialog();
void program_save_dialog();
void atm_load_dialog();
void tape_dialog();

// Returns the key that ended the input (1B: cancelled).  `limit` counts the
// NUL on entry and holds the number of characters stored on return.
int input_line(char* buffer, int& limit);
// pick_file with the 80x25 screen saved and put back: 0 chosen, 1 nothing
// matched, 2 Esc.
int pick_file_keeping_screen(char* path);

// --- Shared by the menus and dialogs ---------------------------------------
constexpr int FILE_NAME_BUFFER_CHARS = 64;
// The typed or picked name, and the typed addresses, of every dialog.
extern char file_name_buffer[FILE_NAME_BUFFER_CHARS];

// Code page 437 double-line box characters.
constexpr uint8_t BOX_HORIZONTAL = 0xCD, BOX_VERTICAL = 0xBA;
constexpr uint8_t BOX_TOP_LEFT = 0xC9, BOX_TOP_RIGHT = 0xBB;
constexpr uint8_t BOX_MIDDLE_LEFT = 0xCC, BOX_MIDDLE_RIGHT = 0xB9;
constexpr uint8_t BOX_BOTTOM_LEFT = 0xC8, BOX_BOTTOM_RIGHT = 0xBC;
void put_repeated(uint8_t character, int count);

// One line of a double-line box: `indent` blanks, the left corner or side,
// `fill` horizontal lines (or the text `inner` when it is not null), the
// right corner or side, then `end`.
void draw_box_line(int indent, uint8_t left, int fill, const char* inner, uint8_t right,
                   const char* end);
// The three lines of a box with a title: top, title between sides, bottom.
void draw_title_box(int indent, const char* title, const char* bottom_end);
// A key without echo; an extended key reads as 0 with its second code dropped.
int read_menu_key();
void wait_for_key();
bool name_has_wildcard(const char* name);
