// Base cycle counts per opcode: what the classic model counts for pacing,
// and what the atom model starts from before it adds page crossings, taken
// branches and the 65C02's decimal cycle (those are added by the bodies).
// Figures from the MOS and Rockwell data sheets; checked against counts of
// real chips by the cycle test in tests/cpu.
#pragma once
#include <cstdint>

#include "emulator/machine/machine_model.h"

struct CycleTable {
    uint8_t of[256];
};

#if VANDOR_BUILD == 8
// The NMOS 6502, undocumented opcodes included (the halting ones as 2).
inline constexpr CycleTable classic_cycles = {{
    7,6,2,8,3,3,5,5,3,2,2,2,4,4,6,6, 2,5,2,8,4,4,6,6,2,4,2,7,4,4,7,7,
    6,6,2,8,3,3,5,5,4,2,2,2,4,4,6,6, 2,5,2,8,4,4,6,6,2,4,2,7,4,4,7,7,
    6,6,2,8,3,3,5,5,3,2,2,2,3,4,6,6, 2,5,2,8,4,4,6,6,2,4,2,7,4,4,7,7,
    6,6,2,8,3,3,5,5,4,2,2,2,5,4,6,6, 2,5,2,8,4,4,6,6,2,4,2,7,4,4,7,7,
    2,6,2,6,3,3,3,3,2,2,2,2,4,4,4,4, 2,6,2,6,4,4,4,4,2,5,2,5,5,5,5,5,
    2,6,2,6,3,3,3,3,2,2,2,2,4,4,4,4, 2,5,2,5,4,4,4,4,2,4,2,4,4,4,4,4,
    2,6,2,8,3,3,5,5,2,2,2,2,4,4,6,6, 2,5,2,8,4,4,6,6,2,4,2,7,4,4,7,7,
    2,6,2,8,3,3,5,5,2,2,2,2,4,4,6,6, 2,5,2,8,4,4,6,6,2,4,2,7,4,4,7,7,
}};

inline constexpr CycleTable atom_cycles = classic_cycles;
#else
// The R65C02 as the classic model has always paced it: BRA counted as taken
// (3), CB and DB as the WDC part's WAI and STP (3).
inline constexpr CycleTable classic_cycles = {{
    7,6,2,1,5,3,5,5,3,2,2,1,6,4,6,5, 2,5,5,1,5,4,6,5,2,4,2,1,6,4,6,5,
    6,6,2,1,3,3,5,5,4,2,2,1,4,4,6,5, 2,5,5,1,4,4,6,5,2,4,2,1,4,4,6,5,
    6,6,2,1,3,3,5,5,3,2,2,1,3,4,6,5, 2,5,5,1,4,4,6,5,2,4,3,1,8,4,6,5,
    6,6,2,1,3,3,5,5,4,2,2,1,6,4,6,5, 2,5,5,1,4,4,6,5,2,4,4,1,6,4,6,5,
    3,6,2,1,3,3,3,5,2,2,2,1,4,4,4,5, 2,6,5,1,4,4,4,5,2,5,2,1,4,5,5,5,
    2,6,2,1,3,3,3,5,2,2,2,1,4,4,4,5, 2,5,5,1,4,4,4,5,2,4,2,1,4,4,4,5,
    2,6,2,1,3,3,5,5,2,2,2,3,4,4,6,5, 2,5,5,1,4,4,6,5,2,4,3,3,4,4,7,5,
    2,6,2,1,3,3,5,5,2,2,2,1,4,4,6,5, 2,5,5,1,4,4,6,5,2,4,4,1,4,4,7,5,
}};

// The same with BRA as a branch (2, and the taken branch adds its cycle),
// CB and DB as the one-cycle NOPs that the Rockwell part has there, and
// BBR, BBS as the six cycles they take taken or not.
constexpr CycleTable atom_cmos_cycles()
{
    CycleTable table = classic_cycles;
    for (int op = 0x0F; op < 0x100; op += 0x10)
        table.of[op] = 6;
    table.of[0x80] = 2;
    table.of[0xCB] = 1;
    table.of[0xDB] = 1;
    return table;
}
inline constexpr CycleTable atom_cycles = atom_cmos_cycles();
#endif

template <MachineModel MODEL>
inline constexpr const CycleTable& base_cycles = MODEL == MACHINE_ATOM ? atom_cycles : classic_cycles;

// An interrupt's entry (IRQ or NMI) in the atom model.
constexpr unsigned INTERRUPT_CYCLES = 7;
