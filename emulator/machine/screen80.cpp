// The 80-column text screen's registers at B010-B01F, on the PC's text
// screen through the BIOS services of pc.h.  This is the emulator's own
// screen, not a chip of the Atom: its registers are the ones the emulator's
// help screen lists.  Left out: any hardware scrolling or cursor shape.
#include "emulator/machine/screen80.h"

#include "emulator/machine/memory.h"
#include "emulator/pc/pc.h"

uint8_t text_attribute = 0x07;

namespace {
// The output register: a few cursor controls of its own, everything else
// through the BIOS teletype.
void screen80_output(uint8_t value) {
    int column = bios_cursor_column(), row = bios_cursor_row();
    switch (value) {
    case 0x7F:
        bios_teletype(0x08);
        bios_teletype(' ');
        bios_teletype(0x08);
        break;
    case 0x09:
        if (column < PC_TEXT_COLUMNS - 1) bios_set_cursor(column + 1, row);
        else if (row < PC_TEXT_ROWS - 1) bios_set_cursor(0, row + 1);
        break;
    case 0x0B:
        if (row > 0) bios_set_cursor(column, row - 1);
        break;
    case 0x0C:
        bios_scroll_up(0, text_attribute, 0, 0, PC_TEXT_COLUMNS - 1, PC_TEXT_ROWS - 1);
        bios_set_cursor(0, 0);
        break;
    case 0x1E:
        bios_set_cursor(0, 0);
        break;
    default:
        bios_teletype(value);
        break;
    }
}
}  // namespace

uint8_t screen80_read(uint16_t address) {
    switch (address) {
    case 0xB010:
        return bios_read_character();
    case 0xB011:
        return uint8_t(bios_cursor_column());
    case 0xB012:
        return uint8_t(bios_cursor_row());
    default:
        return atom_memory[address];
    }
}

void screen80_write(uint16_t address, uint8_t value) {
    switch (address) {
    case 0xB010:
        screen80_output(value);
        return;
    case 0xB011:
        if (value < PC_TEXT_COLUMNS) bios_set_cursor(value, bios_cursor_row());
        return;
    case 0xB012:
        if (value < PC_TEXT_ROWS) bios_set_cursor(bios_cursor_column(), value);
        return;
    default:
        text_attribute = value;
        atom_memory[address] = value;
        return;
    }
}

void screen80_reset() { text_attribute = 0x07; }
