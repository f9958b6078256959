// Counts the instructions the benchmark workload executes before it reaches
// its final jump to itself, on the real core and memory map, so that the
// harness can tell vandor's script to wait for exactly that many.
#include <cstdio>
#include <cstdint>

#include "emulator/cpu/cpu.h"
#include "emulator/machine/memory.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: workload_count IMAGE LOAD_ADDRESS_HEX\n");
        return 2;
    }
    FILE* file = fopen(argv[1], "rb");
    if (!file) {
        fprintf(stderr, "workload_count: cannot read %s\n", argv[1]);
        return 2;
    }
    unsigned start = 0;
    sscanf(argv[2], "%x", &start);
    memory_reset();
    int c;
    for (unsigned address = start; (c = fgetc(file)) != EOF && address <= 0xFFFF; address++)
        write_byte(uint16_t(address), uint8_t(c));
    fclose(file);

    cpu = CpuState{};
    cpu.pc = uint16_t(start);
    cpu.sp = 0xFF;
    cpu.p = FLAG_I;
    uint64_t count = 0;
    for (;;) {
        uint16_t at = cpu.pc;
        uint8_t opcode = read_byte(at);
        if (opcode == 0x4C && read_byte(uint16_t(at + 1)) == (at & 0xFF) && read_byte(uint16_t(at + 2)) == at >> 8)
            break;
        cpu.pc++;
        execute_instruction(opcode);
        count++;
        if (count > 100000000000ull) {
            fprintf(stderr, "workload_count: no end in sight\n");
            return 1;
        }
    }
    printf("%llu %02X%02X\n", (unsigned long long)count, read_byte(0xF3), read_byte(0xF2));
    return 0;
}
