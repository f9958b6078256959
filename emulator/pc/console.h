// Console functions as DOS's conio offered them, drawn through the BIOS
// text services of pc.h.  Columns and rows count from 1 inside the current
// text window, as in DOS.  filepick links a terminal version of the same
// functions instead (picker/terminal_console.cpp).
#pragma once
#include <cstdint>

void console_clear();                                   // clear the window, cursor to its top left
void console_window(int left, int top, int right, int bottom);   // 1-based, inclusive
void console_goto(int column, int row);                 // 1-based, inside the window
int console_column();                                   // wherex
int console_row();                                      // wherey
// Formatted output at the cursor: "\r" returns to column 1, "\n" moves down
// one row without returning, "\a" rings, "\b" moves back; output wraps at
// the window's right edge and scrolls inside the window.
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void console_puts(const char* text);
void console_putc(char character);
// Read a key without echo: the character, or 0 for an extended key, whose
// scan code the next call returns (getch).
int console_getch();
// Line input with a length limit (cgets): echoes, Backspace erases, Enter
// ends; stores at most `limit` characters plus NUL; returns the count.
int console_read_line(char* buffer, int limit);
// Copy the whole 80x25 text screen (4000 bytes: character, attribute) out and back.
void console_save_screen(uint8_t* buffer);
void console_restore_screen(const uint8_t* buffer);
// The attribute used by output and clearing (textattr); 07 at start.
void console_set_attribute(uint8_t attribute);
