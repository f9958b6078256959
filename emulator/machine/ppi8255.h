// The Atom's 8255 PPI at B000-B003: port A selects the 6847's mode and the
// keyboard row, port B reads the keyboard's columns, port C carries the
// field sync, REPT and the speaker lines; B003 is the control register.
#pragma once
#include <cstdint>

// address is B000-B003.
uint8_t ppi_read(uint16_t address);
void ppi_write(uint16_t address, uint8_t value);
// ppi_read without the flip of the sync bit.
uint8_t ppi_peek(uint16_t address);
// Stores into atom_memory at B001 or B002 without side effects; other addresses ignored.
void set_port_byte(uint16_t address, uint8_t value);
