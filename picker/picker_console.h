// The text screen and the keyboard the picker draws on and reads: a plain
// list of functions that the program linking the picker defines.  In
// vandor they are the emulator's console and BIOS (emulator/pc/console.cpp
// and host_keyboard.cpp, whose headers declare them alike); in filepick the
// terminal (terminal_console.cpp).  The picker includes nothing of the
// emulator.
#pragma once
#include <cstdint>

void console_clear();                      // clear the window, cursor to its top left
void console_goto(int column, int row);    // 1-based, inside the window
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Wait for a key: high byte scan code, low byte character (0 for extended keys).
uint16_t bios_wait_key();
