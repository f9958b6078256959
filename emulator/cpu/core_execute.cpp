// Instruction execution: the R65C02 dispatches through one switch; the NMOS
// 6502 runs the same bodies as one routine per opcode, reached through
// opcode_table.  The bodies themselves are in core_dispatch.h.
#include "emulator/cpu/core_dispatch.h"

#if VANDOR_BUILD == 8

#define NMOS_HANDLER_1(op, body) void nmos_opcode_##op() { CpuState& cpu = ::cpu; (void)cpu; body; }
#define NMOS_HANDLER_0(op, body)
#define INSTRUCTION(op, mnemonic, mode, nmos, body) NMOS_HANDLER_##nmos(op, body)
#include "emulator/cpu/core_instructions.h"
#undef INSTRUCTION

#endif

#if VANDOR_BUILD == 8
void execute_instruction(uint8_t opcode)
{
    opcode_table[opcode].handler();
}
#else
void execute_instruction(uint8_t opcode)
{
    dispatch_instruction(cpu, opcode);
}
#endif
