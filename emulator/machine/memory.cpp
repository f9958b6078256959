// The Atom's address space: plain RAM, the EPROM bank window at A000, the
// video memory drawn from 8000, and the page table of the inline fast path.
// The I/O page at B000 and the disk registers at 0A00 go to io_map.cpp,
// which routes them to the devices.
#include "emulator/machine/memory.h"

#include "emulator/machine/cassette.h"
#include "emulator/machine/fetch_window.h"
#include "emulator/machine/io_map.h"
#include "emulator/machine/machine_model.h"
#include "emulator/machine/video.h"
#include "emulator/machine/watch.h"
#include "emulator/pc/pc.h"
#include "emulator/pc/vdg_display.h"

uint8_t atom_memory[0x10000];
uint8_t eprom_banks[EPROM_BANK_COUNT * EPROM_BANK_SIZE];
uint8_t selected_bank = 7;

// The table holds its start values before anything runs (the same as
// memory_map_update gives with no decoded pages).
#define PLAIN_PAGE_ROW(h) plain_page_bits(h), plain_page_bits(h + 1), plain_page_bits(h + 2), \
    plain_page_bits(h + 3), plain_page_bits(h + 4), plain_page_bits(h + 5), plain_page_bits(h + 6), \
    plain_page_bits(h + 7)
alignas(64) uint8_t plain_pages[256] = {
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
uint8_t decoded_pages[256];

uint8_t eprom_bank_filled;

// The atom model's ROM protection sends the processor's writes to C000-FFFF
// to the decoder, which drops them (see write_byte_decoded).
void memory_map_update() {
    for (int high = 0; high < 256; high++) {
        uint8_t bits = plain_page_bits(high) & uint8_t(~decoded_pages[high]);
        if (machine_model == MACHINE_ATOM && high >= 0xC0) bits &= uint8_t(~PAGE_WRITE_PLAIN);
        plain_pages[high] = bits;
    }
    fetch_window_clear();   // the run loop fetches code by this table
}

static inline uint8_t& eprom_byte(uint16_t address) {
    return eprom_banks[selected_bank * EPROM_BANK_SIZE + (address & 0x0FFF)];
}

static inline uint8_t decode_read(uint16_t address) {
    uint8_t high = address >> 8;
    if (high >= 0xA0) {
        if (high < 0xB0) return eprom_byte(address);
        if (high < 0xC0) return io_read(address);
        // ROM reaches the decoder only when watched or trapped for fast tape.
        if (high == 0xFB || high == 0xFC) cassette_rom_fetch(address);
        return atom_memory[address];
    }
    if (high == 0x0A) return io_read(address);
    return atom_memory[address];
}

// The atom model's ROM: the processor cannot change C000-FFFF, nor a bank
// at A000 that holds no image (no chip in the socket); a bank that was
// filled keeps taking writes, as the classic model's banks always do.
static inline bool rom_ignores_write(uint8_t high) {
    if (machine_model != MACHINE_ATOM) return false;
    return high >= 0xC0 || !(eprom_bank_filled & (1u << selected_bank));
}

static inline void decode_write(uint16_t address, uint8_t value) {
    uint8_t high = address >> 8;
    if (high >= 0xA0) {
        if (high >= 0xB0 && high < 0xC0) io_write(address, value);
        else if (rom_ignores_write(high)) return;
        else if (high < 0xB0) eprom_byte(address) = value;
        else atom_memory[address] = value;
        return;
    }
    if (high >= 0x80) {
        atom_memory[address] = value;
        if (address < video_end && !screen80_active) draw_video_byte(address, value);
        return;
    }
    if (high == 0x0A) {
        io_write(address, value);
        return;
    }
    atom_memory[address] = value;
}

// The debugger's watches (watch.h) see what the decoder does; a page
// without one pays one table load here.
uint8_t read_byte_decoded(uint16_t address) {
    uint8_t value = decode_read(address);
    if (watch_pages[address >> 8]) watch_read(address, value);
    return value;
}

void write_byte_decoded(uint16_t address, uint8_t value) {
    decode_write(address, value);
    if (watch_pages[address >> 8]) watch_write(address, value);
}

#ifndef VANDOR_INLINE_MEMORY
uint8_t read_byte(uint16_t address) { return read_byte_decoded(address); }
void write_byte(uint16_t address, uint8_t value) { write_byte_decoded(address, value); }
#endif

void memory_load_byte(uint16_t address, uint8_t value) {
    uint8_t high = address >> 8;
    if (high >= 0xC0) {
        atom_memory[address] = value;
    } else if (high >= 0xA0 && high < 0xB0) {
        eprom_byte(address) = value;
        eprom_bank_filled |= uint8_t(1u << selected_bank);
    } else {
        write_byte(address, value);
    }
}

void memory_select_bank(uint8_t value) {
    atom_memory[0xBFFF] = value;
    selected_bank = value & 7;
    fetch_window_clear();   // code in the bank window now reads another bank
    if (screen80_active) {
        pc_video.ram[0x9E] = uint8_t('0' + selected_bank);   // row 0, column 79
        pc_video.ram[0x9F] = 0x70;
        pc_video.generation.fetch_add(1, std::memory_order_release);
    }
}

uint8_t memory_peek(uint16_t address) {
    uint8_t high = address >> 8;
    if (high >= 0xA0 && high < 0xB0) return eprom_byte(address);
    if (high == 0x0A || (high >= 0xB0 && high < 0xC0)) return io_peek(address);
    return atom_memory[address];
}

void memory_reset() {
    for (uint8_t& byte : atom_memory) byte = 0;
    for (uint8_t& byte : eprom_banks) byte = 0;
    for (uint8_t& bits : decoded_pages) bits = 0;
    eprom_bank_filled = 0;
    memory_map_update();
    selected_bank = 7;
    screen80_reset();
    fetch_window_clear();
    video_select_mode(0);
    screen80_active = true;
    vdg_css = false;
    vdg_display.active.store(false);
}
