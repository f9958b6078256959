// The Atom's 8255 PPI at B000-B003 as the machine uses it.  Left out: the
// control register's mode bits and the port directions (the Atom's wiring
// fixes them: A out, B in, C low out and high in), and the bit set/reset
// form of control writes.  Port assignments from the Acorn Atom's circuit
// and the Atom Technical Manual's memory map; the register layout from the
// Intel 8255A datasheet.  The ports' values live in atom_memory[B000-B003].
#include "emulator/machine/ppi8255.h"

#include <atomic>

#include "emulator/machine/keyboard.h"
#include "emulator/machine/memory.h"
#include "emulator/machine/video.h"
#include "emulator/pc/pc.h"
#include "emulator/pc/vdg_display.h"

namespace {
// The tone the speaker gives while B003's bit 0 is set.
constexpr unsigned SPEAKER_HZ = 2400;

// Port C is shared with the keyboard handler, which runs on the window
// thread and sets the REPT bit while the Atom flips the sync bit.
inline std::atomic_ref<uint8_t> port_c() { return std::atomic_ref<uint8_t>(atom_memory[0xB002]); }

// Port A: bits 7-4 are the 6847's mode, bits 3-0 the keyboard row.
void write_port_a(uint8_t value) {
    uint8_t old = atom_memory[0xB000];
    atom_memory[0xB000] = value;
    if (((old ^ value) & 0xF0) == 0) return;
    select_vdg_mode(value >> 4);
    vdg_show_mode_change();
}
}  // namespace

uint8_t ppi_read(uint16_t address) {
    switch (address) {
    case 0xB001:   // port B: the columns of the keys held in the row port A selects
        return keyboard_matrix_columns(atom_memory[0xB000] & 0x0F);
    case 0xB002:
        // Flipping the sync bit on every read lets programs that wait for
        // the vertical blank go on at once.
        return port_c().fetch_xor(0x80, std::memory_order_relaxed) ^ 0x80;
    default:
        return atom_memory[address];
    }
}

uint8_t ppi_peek(uint16_t address) {
    if (address == 0xB002) return port_c().load(std::memory_order_relaxed);
    if (address == 0xB001) return keyboard_matrix_columns(atom_memory[0xB000] & 0x0F);
    return atom_memory[address];
}

void ppi_write(uint16_t address, uint8_t value) {
    switch (address) {
    case 0xB000:
        write_port_a(value);
        return;
    case 0xB002: {
        // Only the low half is output; the high half keeps the inputs.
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
    default:
        atom_memory[address] = value;
        return;
    }
}

void set_port_byte(uint16_t address, uint8_t value) {
    if (address == 0xB002) port_c().store(value, std::memory_order_relaxed);
    else if (address == 0xB001) atom_memory[address] = value;
}
