// The Atom's 64 KB address space: RAM, the EPROM bank window at A000 and the
// I/O page at B000.  Every access of anything to the emulated machine goes
// through read_byte and write_byte, because reads of some I/O addresses
// change state (B002's sync bit, the disk controller's result register).
#pragma once
#include <concepts>
#include <cstdint>

constexpr int EPROM_BANK_COUNT = 8;
constexpr int EPROM_BANK_SIZE = 0x1000;

extern uint8_t atom_memory[0x10000];
extern uint8_t eprom_banks[EPROM_BANK_COUNT * EPROM_BANK_SIZE];
extern uint8_t selected_bank;          // 0-7, 7 at program start

// The whole decoding of an access: plain memory, the bank window, the I/O
// page and the disk registers, with every side effect.
uint8_t read_byte_decoded(uint16_t address);
void write_byte_decoded(uint16_t address, uint8_t value);

// plain_pages[high byte]: bit 0 (PAGE_READ_PLAIN) set where reads are
// plain memory, bit 1 (PAGE_WRITE_PLAIN) where writes are (one load and a
// test, cheaper than the compares).  Reads are plain below A000 except the
// disk page 0A, and from C000 on; writes likewise, except that 8000-9FFF
// may have to be drawn.  plain_page_bits gives those bits; the table starts
// with them and memory_map_update rebuilds it from them, leaving out the
// bits set in decoded_pages.  Zero page and the stack are RAM in every
// model and never look at the table: read_byte and write_byte of a uint8_t
// address, and stack_read/stack_write, go straight to atom_memory, so the
// compiler settles them without a lookup (half the run loop's speed hangs
// on it).  A watch on page 0 or 1 needs a check of its own.
constexpr uint8_t PAGE_READ_PLAIN = 1, PAGE_WRITE_PLAIN = 2;
constexpr uint8_t plain_page_bits(int high) {
    bool read = high < 0xA0 ? high != 0x0A : high >= 0xC0;
    bool write = high < 0x80 ? high != 0x0A : high >= 0xC0;
    return uint8_t((read ? PAGE_READ_PLAIN : 0) | (write ? PAGE_WRITE_PLAIN : 0));
}
alignas(64) extern uint8_t plain_pages[256];
// Accesses that must reach the decoder although their page is plain memory
// (the same two bits): ROM that ignores writes, pages the debugger watches.
// Whoever sets or clears bits here calls memory_map_update() afterwards.
extern uint8_t decoded_pages[256];
void memory_map_update();

#ifdef VANDOR_INLINE_MEMORY
// The emulator itself sees plain RAM inline and hands every other address
// to the decoder; the processor core alone (for tools and tests with a
// memory of their own) calls read_byte/write_byte out of line instead.

// The address widened first: GCC then takes the page from one 32-bit shift.
[[gnu::always_inline]] inline uint8_t read_byte(uint16_t address) {
    uint32_t at = address;
    if (plain_pages[at >> 8] & PAGE_READ_PLAIN) return atom_memory[at];
    return read_byte_decoded(address);
}

[[gnu::always_inline]] inline void write_byte(uint16_t address, uint8_t value) {
    uint32_t at = address;
    if (plain_pages[at >> 8] & PAGE_WRITE_PLAIN) atom_memory[at] = value;
    else write_byte_decoded(address, value);
}

// Zero page (an address of type uint8_t) and the stack (0100 + S).
template <std::same_as<uint8_t> ZeroPage>
[[gnu::always_inline]] inline uint8_t read_byte(ZeroPage address) { return atom_memory[address]; }
template <std::same_as<uint8_t> ZeroPage>
[[gnu::always_inline]] inline void write_byte(ZeroPage address, uint8_t value) { atom_memory[address] = value; }
[[gnu::always_inline]] inline uint8_t stack_read(uint8_t sp) { return atom_memory[0x0100 | sp]; }
[[gnu::always_inline]] inline void stack_write(uint8_t sp, uint8_t value) { atom_memory[0x0100 | sp] = value; }
#else
uint8_t read_byte(uint16_t address);
void write_byte(uint16_t address, uint8_t value);
// Without the inline memory, zero page and stack go through read_byte and
// write_byte like every other access.
template <std::same_as<uint8_t> ZeroPage>
inline uint8_t read_byte(ZeroPage address) { return read_byte(uint16_t(address)); }
template <std::same_as<uint8_t> ZeroPage>
inline void write_byte(ZeroPage address, uint8_t value) { write_byte(uint16_t(address), value); }
inline uint8_t stack_read(uint8_t sp) { return read_byte(uint16_t(0x0100 | sp)); }
inline void stack_write(uint8_t sp, uint8_t value) { write_byte(uint16_t(0x0100 | sp), value); }
#endif
// A byte put into memory by a loader, a profile, a file menu or the
// monitor: as write_byte, but it also fills the ROM areas that the atom
// model's processor cannot write (C000-FFFF, the selected bank at A000,
// which from then on holds an image).
void memory_load_byte(uint16_t address, uint8_t value);
// Bit n: bank n was filled by memory_load_byte.
extern uint8_t eprom_bank_filled;

// The bank latch at BFFF: the EPROM bank in the window at A000.
void memory_select_bank(uint8_t value);
// What the processor would read at the address (the selected EPROM bank at
// A000-AFFF, the I/O registers, the disk controller's), without any of the
// side effects of a read: for the monitor's conditions and the scripts.
uint8_t memory_peek(uint16_t address);

// Back to the program-start state (all memory and banks zero, bank 7, mode
// 0, the page table rebuilt).  reset_machine (machine.h) resets the devices too.
void memory_reset();

// The devices of the I/O page that callers of the address space reach
// directly (set_port_byte, text_attribute).
#include "emulator/machine/ppi8255.h"
#include "emulator/machine/screen80.h"
