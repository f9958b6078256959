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
// While an instruction runs, cpu_cycles is the cycle of its opcode fetch,
// its first cycle; it steps by the instruction's count when the instruction
// is done.  A device reading it from read_byte or write_byte therefore sees
// the start of the instruction making the access; cpu_access_cycle() is
// nearer (see there).
extern uint64_t cpu_cycles;

// The cycle of the data access in hand, from the instruction's start and its
// base count: its last cycle.  Exact for loads and stores without a page
// crossing and for the write of a read-modify-write; a page crossing's
// extra cycle and the read of a read-modify-write (two cycles earlier) are
// not told apart.  Only meaningful while an instruction runs.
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
