// The processor's registers, its stack in page 1 and the interrupt entry that
// BRK and the disk controller's request share; also the run flags, which the
// core reads for BRK and which every tool linking the core needs defined.
#include "emulator/cpu/cpu.h"
#include "emulator/cpu/run_control.h"
#include "emulator/machine/memory.h"

CpuState cpu;
RunControl run_control;

void reset_run_control()
{
    run_control = RunControl{};
    run_control.halt_address = 0xFFFF;
    run_control.previous_pc = 0x00FF;
}

void push_byte(uint8_t value)
{
    write_byte(0x0100 + cpu.sp, value);
    cpu.sp--;
}

uint8_t pull_byte()
{
    cpu.sp++;
    return read_byte(0x0100 + cpu.sp);
}

// P goes on the stack as it is: B is a real bit here and the interrupt
// neither sets nor clears it.  D is left alone too.
void enter_interrupt(uint16_t vector)
{
    push_byte(cpu.pc >> 8);
    push_byte(cpu.pc & 0xFF);
    push_byte(cpu.p);
    uint8_t low = read_byte(vector);
    uint8_t high = read_byte(vector + 1);
    cpu.pc = low | high << 8;
    cpu.p |= FLAG_I;
}
