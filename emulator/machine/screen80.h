// The 80-column text screen's registers at B010-B01F: B010 writes and
// reads a character at the cursor, B011 and B012 the cursor's column and
// row, B013-B01F the attribute that clearing the screen uses.
#pragma once
#include <cstdint>

extern uint8_t text_attribute;         // attribute for clearing the 80-column screen, 07

// address is B010-B01F.
uint8_t screen80_read(uint16_t address);
void screen80_write(uint16_t address, uint8_t value);
void screen80_reset();                 // attribute 07
