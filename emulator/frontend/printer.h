// The printer output: a file, or the system's print spooler in place of
// the DOS printer device.
#pragma once

// Open what printer_name names; false when a named file cannot be created.
bool open_printer_output();
void close_printer_output();
