// The routing of the I/O page and the disk registers to the devices, as
// the Atom's address decoder does it.  Addresses no device claims are plain
// memory (atom_memory).  The map, from the memory map in Acorn's manual
// (Atomic Theory and Practice) and this emulator's own registers:
//   0A00-0A04  8271 disk controller          disk.cpp
//   B000-B003  8255 PPI                      ppi8255.cpp
//   B010-B01F  80-column screen registers    screen80.cpp
//   B400-B407  AtoMMC2 SD-card interface     atommc.cpp (with a folder set)
//   B800-B80F  printer port (classic model)  printer_port.cpp
//              6522 VIA (atom model)         via_port.cpp
//   BFFE       screen switch (write)         video.cpp
//   BFFF       EPROM bank latch (write)      memory.cpp
#include "emulator/machine/io_map.h"

#include "emulator/machine/atommc.h"
#include "emulator/machine/disk.h"
#include "emulator/machine/machine_model.h"
#include "emulator/machine/memory.h"
#include "emulator/machine/ppi8255.h"
#include "emulator/machine/printer_port.h"
#include "emulator/machine/screen80.h"
#include "emulator/machine/via_port.h"
#include "emulator/machine/video.h"

uint8_t io_read(uint16_t address) {
    if (address < 0xB000) {
        if ((address & 0xFF) <= 4) return disk_register_read(address & 0xFF);
        return atom_memory[address];
    }
    if (address <= 0xB003) return ppi_read(address);
    if (address >= 0xB010 && address <= 0xB01F) return screen80_read(address);
    if (address >= 0xB800 && address <= 0xB80F)
        return machine_model == MACHINE_ATOM ? via_port_read(address) : printer_port_read(address);
    if ((address & 0xFFF8) == 0xB400 && atommc.present) return atommc_read(address & 7);
    return atom_memory[address];
}

uint8_t io_peek(uint16_t address) {
    if (address < 0xB000) {
        if ((address & 0xFF) <= 4) return disk_register_peek(address & 0xFF);
        return atom_memory[address];
    }
    if (address <= 0xB003) return ppi_peek(address);
    if (address >= 0xB010 && address <= 0xB01F) return screen80_read(address);   // reads change nothing
    if (address >= 0xB800 && address <= 0xB80F)   // nor here
        return machine_model == MACHINE_ATOM ? via_port_peek(address) : printer_port_read(address);
    if ((address & 0xFFF8) == 0xB400 && atommc.present) return atommc.out;   // what the next read returns
    return atom_memory[address];
}

void io_write(uint16_t address, uint8_t value) {
    if (address < 0xB000) {
        if ((address & 0xFF) <= 4) disk_register_write(address & 0xFF, value);
        else atom_memory[address] = value;
        return;
    }
    if (address <= 0xB003) ppi_write(address, value);
    else if (address >= 0xB010 && address <= 0xB01F) screen80_write(address, value);
    else if (address >= 0xB800 && address <= 0xB80F) {
        if (machine_model == MACHINE_ATOM) via_port_write(address, value);
        else printer_port_write(address, value);
    }
    else if ((address & 0xFFF8) == 0xB400 && atommc.present) atommc_write(address & 7, value);
    else if (address == 0xBFFE) set_screen_mode(value);
    else if (address == 0xBFFF) memory_select_bank(value);
    else atom_memory[address] = value;
}
