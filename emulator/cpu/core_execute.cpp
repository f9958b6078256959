// Instruction execution one opcode at a time (the monitor's step, tools and
// tests): the registers copied into the machine model's registers, the
// dispatch, and back.  The NMOS build also keeps one routine per opcode,
// reached through opcode_table's handler column.  The bodies themselves are
// in core_dispatch.h.
#include "emulator/cpu/core_dispatch.h"

#if VANDOR_BUILD == 8

#define NMOS_HANDLER_1(op, body) void nmos_opcode_##op() { CpuState& cpu = ::cpu; (void)cpu; body; }
#define NMOS_HANDLER_0(op, body)
#define INSTRUCTION(op, mnemonic, mode, nmos, body) NMOS_HANDLER_##nmos(op, body)
#include "emulator/cpu/core_instructions.h"
#undef INSTRUCTION

#endif

template <MachineModel MODEL>
static void execute_in(uint8_t opcode)
{
    CoreRegisters<MODEL> registers;
    copy_registers(registers, cpu);
    registers.cycles = cpu_cycles;
    dispatch_instruction(registers, opcode);
    copy_registers(cpu, registers);
    cpu_cycles = registers.cycles;
}

void execute_instruction(uint8_t opcode)
{
    if (machine_model == MACHINE_ATOM)
        execute_in<MACHINE_ATOM>(opcode);
    else
        execute_in<MACHINE_CLASSIC>(opcode);
}
