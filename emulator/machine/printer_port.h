// The printer port at B800-B80F: B801 takes the byte to print, B80C the
// strobe control; B801 reads 00 while a printer is connected, 80 without.
#pragma once
#include <cstdint>

// address is B800-B80F.
uint8_t printer_port_read(uint16_t address);
void printer_port_write(uint16_t address, uint8_t value);
