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

// plain_pages[high byte]: bit 0 set where reads are plain memory, bit 1
// where writes are (one load and a test, cheaper than the compares).
// Reads are plain below A000 except the disk page 0A, and from C000 on;
// writes likewise, except that 8000-9FFF may have to be drawn.  The table
// is visible here so that the compiler settles accesses whose page it
// knows (page 0, the stack) without a lookup.
constexpr uint8_t plain_page_bits(int high) {
    bool read = high < 0xA0 ? high != 0x0A : high >= 0xC0;
    bool write = high < 0x80 ? high != 0x0A : high >= 0xC0;
    return uint8_t((read ? 1 : 0) | (write ? 2 : 0));
}
#define PLAIN_PAGE_ROW(h) plain_page_bits(h), plain_page_bits(h + 1), plain_page_bits(h + 2), \
    plain_page_bits(h + 3), plain_page_bits(h + 4), plain_page_bits(h + 5), plain_page_bits(h + 6), \
    plain_page_bits(h + 7)
inline constexpr uint8_t plain_pages[256] = {
    PLAIN_PAGE_ROW(0x00), PLAIN_PAGE_ROW(0x08), PLAIN_PAGE_ROW(0x10), PLAIN_PAGE_ROW(0x18),
    PLAIN_PAGE_ROW(0x20), PLAIN_PAGE_ROW(0x28), PLAIN_PAGE_ROW(0x30), PLAIN_PAGE_ROW(0x38),
    PLAIN_PAGE_ROW(0x40), PLAIN_PAGE_ROW(0x48), PLAIN_PAGE_ROW(0x50), PLAIN_PAGE_ROW(0x58),
    PLAIN_PAGE_ROW(0x60), PLAIN_PAGE_ROW(0x68), PLAIN_PAGE_ROW(0x70), PLAIN_PAGE_ROW(0x78),
    PLAIN_PAGE_ROW(0x80), PLAIN_PAGE_ROW(0x88), PLAIN_PAGE_ROW(0x90), PLAIN_PAGE_ROW(0x98),
    PLAIN_PAGE_ROW(0xA0), PLAIN_PAGE_ROW(0xA8), PLAIN_PAGE_ROW(0xB0), PLAIN_PAGE_ROW(0xB8),
    PLAIN_PAGE_ROW(0xC0), PLAIN_PAGE_ROW(0xC8), PLAIN_PAGE_ROW(0xD0), PLAIN_PAGE_ROW(0xD8),
    PLAIN_PAGE_ROW(0xE0), PLAIN_PAGE_ROW(0xE8), PLAIN_PAGE_ROW(0xF0), PLAIN_PAGE_ROW(0xF8),
};
#undef PLAIN_PAGE_ROW

#ifdef VANDOR_INLINE_MEMORY
// The emulator itself sees plain RAM inline and hands every other address
// to the decoder; the processor core alone (for tools and tests with a
// memory of their own) calls read_byte/write_byte out of line instead.

// The address widened first: GCC then takes the page from one 32-bit shift.
[[gnu::always_inline]] inline uint8_t read_byte(uint16_t address) {
    uint32_t at = address;
    if (plain_pages[at >> 8] & 1) return atom_memory[at];
    return read_byte_decoded(address);
}

[[gnu::always_inline]] inline void write_byte(uint16_t address, uint8_t value) {
    uint32_t at = address;
    if (plain_pages[at >> 8] & 2) atom_memory[at] = value;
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
