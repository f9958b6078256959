// The Atom's 8255 PPI at B000-B003 as the machine uses it.  Left out: the
// control register's mode bits and the port directions (the Atom's wiring
// fixes them: A out, B in, C low out and high in).  The classic model
// takes B003's bit 0 as the speaker's tone switch; the atom model has the
// control register's bit set/reset (bit 7 = 0) and mode words (bit 7 = 1,
// which clear the outputs), port C bit 2 driving the speaker, bit 3 the
// 6847's colour set, bits 0-1 and 4-5 the cassette interface
// (tape_signal.cpp), and bit 7 reading the 6847's field sync.  Port
// assignments from the Acorn Atom's circuit diagram and the memory map in
// Acorn's manual (Atomic Theory and Practice); the register layout from
// the Intel 8255A datasheet.  The ports' values live in
// atom_memory[B000-B003].
#include "emulator/machine/ppi8255.h"

#include <atomic>

#include "emulator/machine/field_sync.h"
#include "emulator/machine/keyboard.h"
#include "emulator/machine/machine_clock.h"
#include "emulator/machine/machine_model.h"
#include "emulator/machine/memory.h"
#include "emulator/machine/speaker.h"
#include "emulator/machine/tape_signal.h"
#include "emulator/machine/video.h"
#include "emulator/pc/pc.h"
#include "emulator/pc/vdg_display.h"

namespace {
// The tone the speaker gives while B003's bit 0 is set.
constexpr unsigned SPEAKER_HZ = SPEAKER_CLASSIC_HZ;

// Port C is shared with the keyboard handler, which runs on the window
// thread and sets the REPT bit while the Atom flips the sync bit.
inline std::atomic_ref<uint8_t> port_c() { return std::atomic_ref<uint8_t>(atom_memory[0xB002]); }

// Port A: bits 7-4 are the 6847's mode, bits 3-0 the keyboard row.
void write_port_a(uint8_t value) {
    uint8_t old = atom_memory[0xB000];
    atom_memory[0xB000] = value;
    if (((old ^ value) & 0xF0) == 0) return;
    video_select_mode(value >> 4);
    vdg_show_mode_change();
}

// Port C's low half (the outputs) is replaced by `outputs`; in the atom
// model bits 1-0 go to the cassette interface, bit 2 is the speaker and
// bit 3 the 6847's CSS.
void write_port_c_outputs(uint8_t outputs) {
    uint8_t stored = port_c().load(std::memory_order_relaxed);
    while (!port_c().compare_exchange_weak(stored, uint8_t((stored & 0xF0) | (outputs & 0x0F)),
                                           std::memory_order_relaxed)) {
    }
    if (machine_model != MACHINE_ATOM) return;
    uint64_t cycle = cpu_access_cycle();
    tape_signal_output(outputs, cycle);
    speaker_set_level(outputs & 0x04, cycle);
    vdg_set_css(outputs & 0x08);
}

// The atom model's port C as read: the 6847's field sync in bit 7, REPT
// in bit 6, the cassette interface in bits 5-4, the outputs below.
uint8_t atom_port_c(uint64_t cycle) {
    uint8_t stored = port_c().load(std::memory_order_relaxed) & 0x4F;
    uint8_t sync = field_sync_high(cycle) ? 0x80 : 0x00;
    return uint8_t(stored | sync | tape_signal_input(cycle));
}

// The atom model's control register: a bit set/reset of port C, or a mode
// word, which clears the output latches (so the Atom's reset, 8A, starts
// with mode 0, keyboard row 0 and the speaker low).
void write_control(uint8_t value) {
    atom_memory[0xB003] = value;
    if (value & 0x80) {
        write_port_a(0x00);
        write_port_c_outputs(0x00);
        return;
    }
    uint8_t bit = uint8_t(1u << ((value >> 1) & 7));
    if (bit > 0x08) return;   // bits 7-4 are the inputs
    uint8_t outputs = port_c().load(std::memory_order_relaxed) & 0x0F;
    write_port_c_outputs((value & 1) ? (outputs | bit) : (outputs & uint8_t(~bit)));
}
}  // namespace

uint8_t ppi_read(uint16_t address) {
    switch (address) {
    case 0xB001:   // port B: the columns of the keys held in the row port A selects
        return keyboard_matrix_columns(atom_memory[0xB000] & 0x0F);
    case 0xB002:
        if (machine_model == MACHINE_ATOM) return atom_port_c(cpu_access_cycle());
        // Flipping the sync bit on every read lets programs that wait for
        // the vertical blank go on at once.
        return port_c().fetch_xor(0x80, std::memory_order_relaxed) ^ 0x80;
    default:
        return atom_memory[address];
    }
}

uint8_t ppi_peek(uint16_t address) {
    if (address == 0xB002 && machine_model == MACHINE_ATOM) return atom_port_c(cpu_cycles);
    if (address == 0xB002) return port_c().load(std::memory_order_relaxed);
    if (address == 0xB001) return keyboard_matrix_columns(atom_memory[0xB000] & 0x0F);
    return atom_memory[address];
}

void ppi_write(uint16_t address, uint8_t value) {
    switch (address) {
    case 0xB000:
        write_port_a(value);
        return;
    case 0xB002:
        // Only the low half is output; the high half keeps the inputs.
        write_port_c_outputs(value);
        return;
    case 0xB003:
        if (machine_model == MACHINE_ATOM) {
            write_control(value);
            return;
        }
        atom_memory[0xB003] = value;
        if (value & 1) speaker_tone_on(SPEAKER_HZ);
        else speaker_tone_off();
        speaker_classic_tone(value & 1, cpu_cycles);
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
