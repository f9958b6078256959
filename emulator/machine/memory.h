// The Atom's 64 KB address space: RAM, the EPROM bank window at A000 and the
// I/O page at B000.  Every access of anything to the emulated machine goes
// through read_byte and write_byte, because reads of some I/O addresses
// change state (B002's sync bit, the disk controller's result register).
#pragma once
#include <cstdint>

constexpr int EPROM_BANK_COUNT = 8;
constexpr int EPROM_BANK_SIZE = 0x1000;

extern uint8_t atom_memory[0x10000];
extern uint8_t eprom_banks[EPROM_BANK_COUNT * EPROM_BANK_SIZE];
extern uint8_t selected_bank;          // 0-7, 7 at program start
extern uint8_t text_attribute;         // attribute for clearing the 80-column screen, 07

// The whole decoding of an access: plain memory, the bank window, the I/O
// page and the disk registers, with every side effect.
uint8_t read_byte_decoded(uint16_t address);
void write_byte_decoded(uint16_t address, uint8_t value);

#ifdef VANDOR_INLINE_MEMORY
// The emulator itself sees plain RAM inline and hands every other address
// to the decoder; the processor core alone (for tools and tests with a
// memory of their own) calls read_byte/write_byte out of line instead.
// plain_pages[high byte]: bit 0 set where reads are plain memory, bit 1
// where writes are (one load and a test, cheaper than the compares).
extern const uint8_t plain_pages[256];

[[gnu::always_inline]] inline uint8_t read_byte(uint16_t address) {
    if (plain_pages[address >> 8] & 1) return atom_memory[address];
    return read_byte_decoded(address);
}

[[gnu::always_inline]] inline void write_byte(uint16_t address, uint8_t value) {
    if (plain_pages[address >> 8] & 2) atom_memory[address] = value;
    else write_byte_decoded(address, value);
}
#else
uint8_t read_byte(uint16_t address);
void write_byte(uint16_t address, uint8_t value);
#endif
// Stores into atom_memory at B001 or B002 without side effects; other addresses ignored.
void set_port_byte(uint16_t address, uint8_t value);

// Back to the program-start state (all memory and banks zero, bank 7, mode 0).
void reset_machine_state();
