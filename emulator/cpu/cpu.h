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

void push_byte(uint8_t value);
uint8_t pull_byte();
void reset_cpu();
void enter_interrupt(uint16_t vector);
// PC already points past the opcode.
void execute_instruction(uint8_t opcode);
