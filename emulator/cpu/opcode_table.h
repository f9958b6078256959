// One row per opcode: what the trace line and the monitor's disassembler show
// and, in the NMOS build, the routine that executes it.
#pragma once
#include <cstdint>

struct OpcodeInfo {
    uint8_t opcode;
    int8_t operand_bytes;      // 0, 1 or 2
#if VANDOR_BUILD == 8
    void (*handler)();         // the NMOS build executes through this column
#endif
    uint8_t relative;          // 1: branch displacement, the target is shown
    const char* format;        // mnemonic and operand template
};
extern const OpcodeInfo opcode_table[256];

// Describe the instruction at cpu.pc before it executes, to the screen or
// to the debug file.
void write_trace_line();
