// The fast tape trap on the Atom's kernel ROM.  Left out: any other tape
// routines (a ROM that is not the Atom kernel keeps its own, since each
// trap first checks the bytes of the routine).  The addresses and the
// routines' contracts were read from the kernel ROM with the monitor's `u`:
//   0214 -> FBEE  read a byte: A = the byte, added into the checksum at
//                 00DC (C and V from that ADC, N and Z from A), X, Y, I kept
//   0216 -> FC7C  write the byte in A, added into 00DC; A, X, Y, P kept
//   FB8E          wait for a block: SHIFT and CTRL up, 0.85 s of lead tone,
//                 then the four "*" read into 00D3-00D6 through FBEE (FBB4);
//                 returns V set, Z set when all four were "*"
//   FB3B          SAVE: LDX #7, JSR FB7A: tone on, 120 fields of lead tone
//   FB61          SAVE: JSR FB81, 30 fields of tone between header and data
//   FB78          SAVE: LDX #4, tone off at the end of a block
// LOAD (020C -> F96E), SAVE (020E -> FAE5), *CAT (FA2A) and BASIC's tape
// BGET/BPUT reach the tape only through these.
#include "emulator/cpu/tape_trap.h"

#include <cstring>

#include "emulator/cpu/cpu.h"
#include "emulator/machine/cassette.h"
#include "emulator/machine/machine.h"
#include "emulator/machine/memory.h"

namespace {
struct Routine {
    uint16_t address;
    uint16_t after;      // PC once its first instruction ran, when the trap looks
    uint8_t bytes[7];    // its first bytes in the kernel
    uint8_t count;
};
const Routine read_byte_routine = {0xFBEE, 0xFBF0, {0x86, 0xEC, 0x84, 0xC3, 0x08, 0x78, 0xA9}, 7};
const Routine write_byte_routine = {0xFC7C, 0xFC7E, {0x86, 0xEC, 0x84, 0xC3, 0x08, 0x78, 0x48}, 7};
const Routine wait_block_routine = {0xFB8E, 0xFB91, {0x2C, 0x01, 0xB0, 0x10, 0xFB, 0x50, 0xF9}, 7};
const Routine lead_routine = {0xFB3B, 0xFB3D, {0xA2, 0x07, 0x20, 0x7A, 0xFB}, 5};
const Routine gap_routine = {0xFB61, 0xFB81, {0x20, 0x81, 0xFB, 0x24, 0xD2}, 5};
const Routine end_routine = {0xFB78, 0xFB7A, {0xA2, 0x04, 0x8E, 0x02, 0xB0}, 5};

bool reached(const Routine& routine) {
    if (cassette.trap_address != routine.address) return false;
    if (cpu.pc != routine.after) return false;   // a data read, not a fetch
    return memcmp(atom_memory + routine.address, routine.bytes, routine.count) == 0;
}

void return_from_subroutine() {
    uint8_t low = pull_byte();
    uint8_t high = pull_byte();
    cpu.pc = static_cast<uint16_t>(((high << 8) | low) + 1);
}

void add_to_checksum(uint8_t value, bool set_flags) {
    uint8_t sum = atom_memory[0xDC];
    unsigned total = unsigned(value) + sum;
    atom_memory[0xDC] = uint8_t(total);
    if (!set_flags) return;
    uint8_t p = uint8_t(cpu.p & ~(FLAG_C | FLAG_V | FLAG_N | FLAG_Z));
    if (total > 0xFF) p |= FLAG_C;
    if (~(value ^ sum) & (value ^ total) & 0x80) p |= FLAG_V;
    if (value == 0) p |= FLAG_Z;
    p |= value & FLAG_N;
    cpu.p = p;
}
}  // namespace

void tape_trap_attend() {
    irq_lines &= uint8_t(~IRQ_TAPE);
    uint8_t value;
    if (reached(read_byte_routine)) {
        // At the end of the tape the routine goes on as the Atom's would: it waits.
        if (!cassette_play_byte(value)) return;
        cpu.a = value;
        add_to_checksum(value, true);
        return_from_subroutine();
    } else if (reached(write_byte_routine)) {
        if (!cassette.recording) return;
        if (!cassette_record_byte(cpu.a)) {
            cassette_report_full();
            return;
        }
        add_to_checksum(cpu.a, false);
        return_from_subroutine();
    } else if (reached(wait_block_routine)) {
        if (!cassette_find_block()) return;
        cpu.p |= FLAG_V;
        cpu.pc = 0xFBB4;   // the "****" that follows the tone
    } else if (reached(lead_routine)) {
        if (cassette.recording) cassette_record_tone(TAPE_SAVE_LEAD_CYCLES);
    } else if (reached(gap_routine)) {
        if (cassette.recording) cassette_record_tone(TAPE_SAVE_GAP_CYCLES);
    } else if (reached(end_routine)) {
        if (cassette.recording && !cassette_write_recording()) cassette_report_write_failure();
    }
}
