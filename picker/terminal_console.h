// The text console of emulator/pc/console.h and bios_wait_key(), drawn on
// the user's terminal with ncurses for filepick.  The standard output stays
// free for the program's answer.
#pragma once

// Take over /dev/tty; false (with nothing changed) when there is no usable
// terminal.  The terminal is given back by terminal_close, at exit and on
// SIGINT, SIGTERM, SIGHUP and SIGQUIT.
bool terminal_open();
// Gives the terminal back and leaves on it, as plain lines, the text the
// screen still holds (nothing once console_clear has run).
void terminal_close();
