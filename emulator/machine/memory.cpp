// The Atom's address space: plain RAM, the EPROM bank window at A000, the
// I/O page at B000 (8255 PPI, 80-column screen registers, printer port, bank
// latch, screen switch) and the 8271 at 0A00.
#include "emulator/machine/memory.h"

#include <atomic>

#include "emulator/machine/disk.h"
#include "emulator/machine/keyboard.h"
#include "emulator/machine/video.h"
#include "emulator/pc/pc.h"
#include "emulator/pc/vdg_display.h"
#include "emulator/state/settings.h"

uint8_t atom_memory[0x10000];
uint8_t eprom_banks[EPROM_BANK_COUNT * EPROM_BANK_SIZE];
uint8_t selected_bank = 7;
uint8_t text_attribute = 0x07;

constexpr unsigned SPEAKER_HZ = 2400;

// Port C is shared with the keyboard handler, which runs on the window
// thread and sets the REPT bit while the Atom flips the sync bit.
static inline std::atomic_ref<uint8_t> port_c() { return std::atomic_ref<uint8_t>(atom_memory[0xB002]); }

static inline uint8_t& eprom_byte(uint16_t address) {
    return eprom_banks[selected_bank * EPROM_BANK_SIZE + (address & 0x0FFF)];
}

static uint8_t read_io(uint16_t address) {
    switch (address) {
    case 0xB001:
        return keyboard_matrix_columns(atom_memory[0xB000] & 0x0F);
    case 0xB002:
        // Flipping the sync bit on every read lets programs that wait for
        // the vertical blank go on at once.
        return port_c().fetch_xor(0x80, std::memory_order_relaxed) ^ 0x80;
    case 0xB010:
        return bios_read_character();
    case 0xB011:
        return uint8_t(bios_cursor_column());
    case 0xB012:
        return uint8_t(bios_cursor_row());
    case 0xB801:
        return settings.printer_enabled ? 0x00 : 0x80;
    default:
        return atom_memory[address];
    }
}

uint8_t read_byte_decoded(uint16_t address) {
    uint8_t high = address >> 8;
    if (high >= 0xA0) {
        if (high < 0xB0) return eprom_byte(address);
        if (high < 0xC0) return read_io(address);
        return atom_memory[address];
    }
    if (high == 0x0A && (address & 0xFF) <= 4) return disk_register_read(address & 0xFF);
    return atom_memory[address];
}

// The 80-column screen's output register: a few cursor controls of its own,
// everything else through the BIOS teletype.
static void screen80_output(uint8_t value) {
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

static void write_port_a(uint8_t value) {
    uint8_t old = atom_memory[0xB000];
    atom_memory[0xB000] = value;
    if (((old ^ value) & 0xF0) == 0) return;
    select_vdg_mode(value >> 4);
    vdg_show_mode_change();
}

static void select_bank(uint8_t value) {
    atom_memory[0xBFFF] = value;
    selected_bank = value & 7;
    if (screen80_active) {
        pc_video.ram[0x9E] = uint8_t('0' + selected_bank);   // row 0, column 79
        pc_video.ram[0x9F] = 0x70;
        pc_video.generation.fetch_add(1, std::memory_order_release);
    }
}

static void write_io(uint16_t address, uint8_t value) {
    switch (address) {
    case 0xB000:
        write_port_a(value);
        return;
    case 0xB002:
    {
        uint8_t stored = port_c().load(std::memory_order_relaxed);
        while (!port_c().compare_exchange_weak(stored, uint8_t((stored & 0xF0) | (value & 0x0F)),
                                               std::memory_order_relaxed)) {
        }
        return;
    }
    case 0xB003:
        atom_memory[0xB003] = value;
        if (value & 1) speaker_tone_on(SPEAKER_HZ);
        else speaker_tone_off();
        return;
    case 0xB010:
        screen80_output(value);
        return;
    case 0xB011:
        if (value < PC_TEXT_COLUMNS) bios_set_cursor(value, bios_cursor_row());
        return;
    case 0xB012:
        if (value < PC_TEXT_ROWS) bios_set_cursor(bios_cursor_column(), value);
        return;
    case 0xB801:
        printer_put(value);
        return;
    case 0xB80C:
        atom_memory[0xB80C] = settings.printer_enabled ? value : 0x00;
        return;
    case 0xBFFE:
        set_screen_mode(value);
        return;
    case 0xBFFF:
        select_bank(value);
        return;
    default:
        if (address >= 0xB013 && address <= 0xB01F) text_attribute = value;
        atom_memory[address] = value;
        return;
    }
}

void write_byte_decoded(uint16_t address, uint8_t value) {
    uint8_t high = address >> 8;
    if (high >= 0xA0) {
        if (high < 0xB0) eprom_byte(address) = value;
        else if (high < 0xC0) write_io(address, value);
        else atom_memory[address] = value;
        return;
    }
    if (high >= 0x80) {
        atom_memory[address] = value;
        if (address < video_end && !screen80_active) draw_video_byte(address, value);
        return;
    }
    if (high == 0x0A && (address & 0xFF) <= 4) {
        disk_register_write(address & 0xFF, value);
        return;
    }
    atom_memory[address] = value;
}

#ifndef VANDOR_INLINE_MEMORY
uint8_t read_byte(uint16_t address) { return read_byte_decoded(address); }
void write_byte(uint16_t address, uint8_t value) { write_byte_decoded(address, value); }
#endif

void set_port_byte(uint16_t address, uint8_t value) {
    if (address == 0xB002) port_c().store(value, std::memory_order_relaxed);
    else if (address == 0xB001) atom_memory[address] = value;
}

void reset_machine_state() {
    for (uint8_t& byte : atom_memory) byte = 0;
    for (uint8_t& byte : eprom_banks) byte = 0;
    selected_bank = 7;
    text_attribute = 0x07;
    select_vdg_mode(0);
    screen80_active = true;
    vdg_css = false;
    vdg_display.active.store(false);
}
