// The printer output: a file, or the system's print spooler in place of
// the DOS printer device.
#pragma once

// Open what printer_name names; false when a named file cannot be created.
bool open_printer_output();
// Ends the program with one line when the printer name is a file the run
// reads (VANDOR.INI, a loaded program, a disk image, the script).
void printer_output_check();
void close_printer_output();
