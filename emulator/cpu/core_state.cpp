// The processor's registers, its stack in page 1 and the interrupt entry that
// BRK and the disk controller's request share; also the run flags, which the
// core reads for BRK and which every tool linking the core needs defined.
#include "emulator/cpu/core_dispatch.h"
#include "emulator/cpu/cpu.h"
#include "emulator/machine/memory.h"
#include "emulator/state/run_control.h"

CpuState cpu;
alignas(64) uint64_t cpu_cycles;
bool nmi_in_service;
bool nmi_left_by_brk;
RunControl run_control;

void run_control_reset()
{
    run_control = RunControl{};
}

void push_byte(uint8_t value)
{
    stack_push(cpu, value);
}

uint8_t pull_byte()
{
    return stack_pull(cpu);
}

void enter_interrupt(uint16_t vector)
{
    take_interrupt(cpu, vector);
    if (machine_model == MACHINE_ATOM)
        cpu_cycles += INTERRUPT_CYCLES;
}

uint64_t cpu_access_cycle()
{
    const CycleTable& base = machine_model == MACHINE_ATOM ? atom_cycles : classic_cycles;
    return cpu_cycles + base.of[run_control.current_opcode] - 1;
}
