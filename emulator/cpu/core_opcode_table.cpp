// The opcode table, built from the same instruction list that executes, so
// the trace line and the disassembler show what actually runs.  The NMOS
// build keeps only its 151 opcodes and adds the routine that executes each.
#include "emulator/cpu/opcode_table.h"
#include "emulator/cpu/run_loop.h"

// Operand template, operand byte count and relative flag per mode.
#define FORMAT_IMP ""
#define FORMAT_INV ""
#define FORMAT_ACC " A"
#define FORMAT_IMM " @#%02X"
#define FORMAT_ZP  " #%02X"
#define FORMAT_ZPX " #%02X,X"
#define FORMAT_ZPY " #%02X,Y"
#define FORMAT_ABS " #%04X"
#define FORMAT_ABX " #%04X,X"
#define FORMAT_ABY " #%04X,Y"
#define FORMAT_IZX " (#%02X,X)"
#define FORMAT_IZY " (#%02X),Y"
#define FORMAT_IZP " (#%02X)"
#define FORMAT_IND " (#%04X)"
#define FORMAT_IAX " (#%04X,X)"
#define FORMAT_REL " #%02X"
#define FORMAT_ZPR " #%04X"

#define BYTES_IMP 0
#define BYTES_INV 0
#define BYTES_ACC 0
#define BYTES_IMM 1
#define BYTES_ZP  1
#define BYTES_ZPX 1
#define BYTES_ZPY 1
#define BYTES_ABS 2
#define BYTES_ABX 2
#define BYTES_ABY 2
#define BYTES_IZX 1
#define BYTES_IZY 1
#define BYTES_IZP 1
#define BYTES_IND 2
#define BYTES_IAX 2
#define BYTES_REL 1
#define BYTES_ZPR 2

#define RELATIVE_REL 1
#define RELATIVE_IMP 0
#define RELATIVE_INV 0
#define RELATIVE_ACC 0
#define RELATIVE_IMM 0
#define RELATIVE_ZP  0
#define RELATIVE_ZPX 0
#define RELATIVE_ZPY 0
#define RELATIVE_ABS 0
#define RELATIVE_ABX 0
#define RELATIVE_ABY 0
#define RELATIVE_IZX 0
#define RELATIVE_IZY 0
#define RELATIVE_IZP 0
#define RELATIVE_IND 0
#define RELATIVE_IAX 0
#define RELATIVE_ZPR 0

#if VANDOR_BUILD == 8

#define NMOS_DECLARE_1(op) void nmos_opcode_##op();
#define NMOS_DECLARE_0(op)
#define INSTRUCTION(op, mnemonic, mode, nmos, body) NMOS_DECLARE_##nmos(op)
#include "emulator/cpu/core_instructions.h"
#undef INSTRUCTION

#define NMOS_ROW_1(op, mnemonic, mode) \
    {0x##op, BYTES_##mode, nmos_opcode_##op, RELATIVE_##mode, mnemonic FORMAT_##mode},
#define NMOS_ROW_0(op, mnemonic, mode) {0x##op, 0, report_invalid_opcode, 0, "???"},
#define INSTRUCTION(op, mnemonic, mode, nmos, body) NMOS_ROW_##nmos(op, mnemonic, mode)

#else

#define INSTRUCTION(op, mnemonic, mode, nmos, body) \
    {0x##op, BYTES_##mode, RELATIVE_##mode, mnemonic FORMAT_##mode},

#endif

const OpcodeInfo opcode_table[256] = {
#include "emulator/cpu/core_instructions.h"
};
#undef INSTRUCTION
