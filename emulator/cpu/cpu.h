// The emulated processor: registers, stack, reset, interrupt entry and the
// instruction executor.  Build 9 (vandor) is an R65C02, build 8 (vandor8)
// an NMOS 6502; both come from the same sources.
#pragma once
#include <cstdint>

struct CpuState {
    uint16_t pc;
    uint8_t sp, a, x, y, p;
};
extern CpuState cpu;

// The disk controller's request waits while I is set.  But the Atom's DOS
// reports a disk error by a BRK inside its interrupt handler, never returns
// from it and so runs on with I set; from then on the request interrupts
// whatever I says (on the Atom it is the NMI), one handler at a time.
// In service: from the disk interrupt's entry to its RTI or a BRK.
extern bool nmi_in_service;
extern bool nmi_left_by_brk;

enum : uint8_t {
    FLAG_C = 0x01, FLAG_Z = 0x02, FLAG_I = 0x04, FLAG_D = 0x08,
    FLAG_B = 0x10, FLAG_5 = 0x20, FLAG_V = 0x40, FLAG_N = 0x80,
};

// Cycles since the program started, in both machine models: in the atom
// model every instruction's real count (page crossings, taken branches, the
// 65C02's extra decimal cycle, 7 for the entry of an interrupt); in the
// classic model each opcode's base count, as pacing has always counted.
// The run loop keeps the count in a host register and stores it here
// whenever something else may look: before every access that goes to the
// decoder (read_byte_decoded, write_byte_decoded, and so every device) and
// before its out-of-line work (machine_catch_up, the host's turn).  A device
// accessed by an instruction therefore sees the cycle of that instruction's
// opcode fetch plus the extra cycles it has taken so far (a page crossing
// comes before the data access); cpu_access_cycle() adds the position of
// the data access within the instruction.  Between instructions it is the
// count after the last one.
extern uint64_t cpu_cycles;

// The cycle of the data access in hand, from cpu_cycles and the
// instruction's base count: its last bus cycle.  Exact for loads and stores
// (a page crossing's cycle is already in cpu_cycles) and for the write of a
// read-modify-write; its read comes two cycles earlier.  Only meaningful
// from inside read_byte or write_byte.
uint64_t cpu_access_cycle();

void push_byte(uint8_t value);
uint8_t pull_byte();
// In the atom model P then holds bit 5 set and B clear, as the chips read it,
// and the 65C02 clears D.
void reset_cpu();
// The interrupt entry through the vector, pushing P as the machine model
// does (the atom model: B clear, bit 5 set; the 65C02 clears D), and in the
// atom model its 7 cycles.
void enter_interrupt(uint16_t vector);
// PC already points past the opcode.
void execute_instruction(uint8_t opcode);
