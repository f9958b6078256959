// The printer port at B800-B80F as the classic machine has it: the bytes
// written to B801 go to the printer output (printer_put), the rest of the
// block is plain memory.  Left out: the rest of the 6522 VIA that sits at
// these addresses on a real Atom (its timers, port B, interrupts).  The
// addresses from the memory map in Acorn's manual (Atomic Theory and
// Practice).
#include "emulator/machine/printer_port.h"

#include "emulator/machine/memory.h"
#include "emulator/state/settings.h"

uint8_t printer_port_read(uint16_t address) {
    if (address == 0xB801) return settings.printer_enabled ? 0x00 : 0x80;
    return atom_memory[address];
}

void printer_port_write(uint16_t address, uint8_t value) {
    switch (address) {
    case 0xB801:
        printer_put(value);
        return;
    case 0xB80C:
        atom_memory[0xB80C] = settings.printer_enabled ? value : 0x00;
        return;
    default:
        atom_memory[address] = value;
        return;
    }
}
