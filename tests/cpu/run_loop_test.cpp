// The run loop against the processor stepped one instruction at a time by
// execute_instruction: after the same number of instructions the same
// registers, memory and cycle count, in both machine models, on programs
// whose instructions take every path of the loop (page crossings, branches
// into other pages, code at the end of plain memory and in the EPROM window,
// decimal mode, branches and a return past either end of the address space,
// N and Z as BIT and PLP set them, random code of every opcode); and the
// IRQ line taken by the loop.
// Once per build.
#include <gtest/gtest.h>

#include <random>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "emulator/cpu/cpu.h"
#include "emulator/cpu/opcode_table.h"
#include "emulator/cpu/run_budget.h"
#include "emulator/cpu/run_loop.h"
#include "emulator/machine/keyboard.h"
#include "emulator/machine/machine.h"
#include "emulator/machine/machine_clock.h"
#include "emulator/machine/fetch_window.h"
#include "emulator/machine/machine_model.h"
#include "emulator/machine/memory.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"
#include "emulator/script/script.h"
#include "emulator/state/settings.h"

namespace {

void fresh(MachineModel model)
{
    pc_reset_host();
    host_keyboard_reset();
    machine_model = model;
    reset_machine();
    run_control_reset();
    settings_reset();
    cpu_cycles = 1000;
}

void load(uint16_t address, std::initializer_list<uint8_t> bytes)
{
    for (uint8_t b : bytes)
        atom_memory[address++] = b;
}

// Main loop at 20F0, so that its branches cross into the next page; a
// subroutine at the last bytes of plain memory below A000 and one in the
// EPROM window; a (zp),Y and an abs,X read over a page end; a decimal add.
void load_program()
{
    load(0x20F0, {
        0xA2, 0x03,             // 20F0 LDX #3
        0xA0, 0x10,             // 20F2 LDY #10
        0xBD, 0xFE, 0x30,       // 20F4 LDA 30FE,X   (crosses)
        0x71, 0x80,             // 20F7 ADC (80),Y   (crosses)
        0xF8,                   // 20F9 SED
        0x69, 0x19,             // 20FA ADC #19
        0xD8,                   // 20FC CLD
        0x08,                   // 20FD PHP
        0x28,                   // 20FE PLP
        0x1E, 0xF0, 0x30,       // 20FF ASL 30F0,X   (read-modify-write, crosses)
        0x20, 0xFD, 0x9F,       // 2102 JSR 9FFD
        0x20, 0x00, 0xA0,       // 2105 JSR A000
        0xCA,                   // 2108 DEX
        0xD0, 0xE9,             // 2109 BNE 20F4     (back into the page before)
        0xE6, 0x82,             // 210B INC 82
        0x4C, 0xF0, 0x20,       // 210D JMP 20F0
    });
    load(0x9FFD, {0xC8, 0xEA, 0x60});   // INY, NOP, RTS: the last two past the direct window
    load(0x0080, {0xF8, 0x30});         // (80) = 30F8
    for (int i = 0; i < 0x200; i++)
        atom_memory[0x3000 + i] = uint8_t(i * 7 + 3);
    const uint8_t bank_code[] = {0xE8, 0xCA, 0x60};   // A000: INX, DEX, RTS
    std::memcpy(eprom_banks + selected_bank * EPROM_BANK_SIZE, bank_code, sizeof bank_code);
    cpu = CpuState{0x20F0, 0xFF, 0x00, 0x00, 0x00, uint8_t(machine_model == MACHINE_ATOM ? 0x24 : 0x04)};
}

struct Machine {
    CpuState regs;
    uint64_t cycles;
    std::vector<uint8_t> memory;
};

Machine snapshot()
{
    return {cpu, cpu_cycles, std::vector<uint8_t>(atom_memory, atom_memory + 0x10000)};
}

// Runs the loop under a script host that waits `count` instructions.
uint64_t run_loop_for(uint64_t count)
{
    char path[] = "/tmp/vandor_loop_test_XXXXXX";
    int fd = mkstemp(path);
    std::string script = "wait " + std::to_string(count) + "\n";
    EXPECT_EQ(write(fd, script.data(), script.size()), ssize_t(script.size()));
    close(fd);
    host_kind = HOST_SCRIPT;
    EXPECT_TRUE(load_script(path));
    unlink(path);
    uint64_t before = instructions_executed();
    run_control.stop_requested = false;
    run_cpu();
    host_kind = HOST_MEMORY;
    return instructions_executed() - before;
}

class RunLoop : public ::testing::TestWithParam<MachineModel> {
protected:
    void TearDown() override { machine_model = MACHINE_CLASSIC; }
};

// The program loaded and the registers set: `count` instructions and more
// by the loop, then as many by execute_instruction from the same start.
void expect_loop_matches_stepping(uint64_t count)
{
    std::vector<uint8_t> banks(eprom_banks, eprom_banks + sizeof eprom_banks);
    Machine start = snapshot();
    // A devices' deadline on the way must not change what runs.
    device_deadline.store(start.cycles + 777);
    uint64_t ran = run_loop_for(count);
    ASSERT_GE(ran, count);
    Machine looped = snapshot();

    std::memcpy(atom_memory, start.memory.data(), 0x10000);
    std::memcpy(eprom_banks, banks.data(), banks.size());
    cpu = start.regs;
    cpu_cycles = start.cycles;
    for (uint64_t i = 0; i < ran; i++) {
        uint8_t opcode = read_byte(cpu.pc);
        cpu.pc = uint16_t(cpu.pc + 1);
        run_control.current_opcode = opcode;
        execute_instruction(opcode);
    }
    EXPECT_EQ(looped.regs.pc, cpu.pc);
    EXPECT_EQ(looped.regs.a, cpu.a);
    EXPECT_EQ(looped.regs.x, cpu.x);
    EXPECT_EQ(looped.regs.y, cpu.y);
    EXPECT_EQ(looped.regs.sp, cpu.sp);
    EXPECT_EQ(looped.regs.p, cpu.p);
    EXPECT_EQ(looped.cycles, cpu_cycles);
    EXPECT_GT(cpu_cycles, start.cycles + 2 * ran);
    EXPECT_TRUE(looped.memory == std::vector<uint8_t>(atom_memory, atom_memory + 0x10000));
}

TEST_P(RunLoop, MatchesTheProcessorSteppedAlone)
{
    fresh(GetParam());
    load_program();
    expect_loop_matches_stepping(5000);
}

// BIT with N set and Z set at once, pushed by PHP and tested by BMI and
// BEQ, the same from PLP; then a branch forward from FFF9 into page 0, a
// branch back from page 0 to FFF2 and an RTS from FFFF to 0000.
TEST_P(RunLoop, WrapsPastTheEndsAndKeepsNAndZ)
{
    fresh(GetParam());
    load(0x2200, {
        0xA9, 0x80,             // 2200 LDA #80
        0x85, 0x70,             // 2202 STA 70
        0xA9, 0x7F,             // 2204 LDA #7F
        0x24, 0x70,             // 2206 BIT 70       N and Z set
        0x08,                   // 2208 PHP
        0x30, 0x01,             // 2209 BMI 220C
        0xEA,                   // 220B NOP
        0xF0, 0x01,             // 220C BEQ 220F
        0xEA,                   // 220E NOP
        0x68,                   // 220F PLA
        0x85, 0x71,             // 2210 STA 71
        0xA9, 0x82,             // 2212 LDA #82
        0x48,                   // 2214 PHA
        0x28,                   // 2215 PLP          N and Z set
        0x08,                   // 2216 PHP
        0x68,                   // 2217 PLA
        0x85, 0x72,             // 2218 STA 72
        0x4C, 0xF8, 0xFF,       // 221A JMP FFF8
    });
    load(0xFFF2, {0x4C, 0xF8, 0xFF});               // FFF2 JMP FFF8
    load(0xFFF8, {0x18, 0x90, 0x10});               // FFF8 CLC; BCC 000B (over FFFF)
    load(0x0000, {0x4C, 0x00, 0x22});               // 0000 JMP 2200
    load(0x000B, {
        0xE6, 0x73,             // 000B INC 73
        0xA5, 0x73,             // 000D LDA 73
        0xC9, 0x03,             // 000F CMP #3
        0x90, 0xE5,             // 0011 BCC FFF2     (back over 0000)
        0xA9, 0xFF,             // 0013 LDA #FF
        0x48, 0x48,             // 0015 PHA, PHA
        0x60,                   // 0017 RTS          to 0000
    });
    cpu = CpuState{0x2200, 0xFF, 0x00, 0x00, 0x00, uint8_t(machine_model == MACHINE_ATOM ? 0x24 : 0x04)};
    expect_loop_matches_stepping(3000);
    EXPECT_EQ(atom_memory[0x71] & 0x82, 0x82);
    EXPECT_EQ(atom_memory[0x72] & 0x82, 0x82);
    EXPECT_GT(atom_memory[0x73], 3);
}

// Every instruction this build and model runs, not only the few above:
// straight-line code of random opcodes on random data (branches and BBR/BBS
// jump over a one-byte instruction, so that the flags they test show in
// the registers and the code goes on either way), run by the loop
// and stepped alone.  Reads go anywhere; writes only where no code lies
// (page 0, the stack, 4000-80FE), so no store made through a pointer is
// allowed.  The I/O pages are made plain memory for the run, so that no
// device's state or interrupt can tell the two runs apart.
TEST_P(RunLoop, RandomCodeOfEveryOpcodeMatchesStepping)
{
    auto mnemonic = [](uint8_t op) { return std::string(opcode_table[op].format, 3); };
    auto writes_memory = [&](uint8_t op) {
        std::string name = mnemonic(op), format = opcode_table[op].format;
        bool store = name == "STA" || name == "STX" || name == "STY" || name == "STZ" || name == "TSB" ||
                     name == "TRB" || name == "RMB" || name == "SMB";
        bool modify = name == "ASL" || name == "LSR" || name == "ROL" || name == "ROR" || name == "INC" ||
                      name == "DEC";
        return store || (modify && format.find('$') != std::string::npos);
    };
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        fresh(GetParam());
        std::mt19937 random(seed);
        for (int i = 0; i < 0x10000; i++) atom_memory[i] = uint8_t(random());
        std::vector<uint8_t> usable, one_byte;
        for (int op = 0; op < 256; op++) {
            std::string name = mnemonic(uint8_t(op));
            bool flow = name == "BRK" || name == "JSR" || name == "JMP" || name == "RTS" || name == "RTI" ||
                        name == "WAI" || name == "STP" || name == "???";
            bool indirect_store = writes_memory(uint8_t(op)) && std::string(opcode_table[op].format).find('(') != std::string::npos;
            if (flow || indirect_store) continue;
            usable.push_back(uint8_t(op));
            if (opcode_table[op].operand_bytes == 0) one_byte.push_back(uint8_t(op));
        }
        uint16_t at = 0x1000;
        while (at < 0x3FF0) {
            uint8_t op = usable[random() % usable.size()];
            const OpcodeInfo& row = opcode_table[op];
            atom_memory[at] = op;
            uint8_t low = uint8_t(random()), high = uint8_t(random());
            if (writes_memory(op)) high = uint8_t(0x40 + high % 0x40);
            if (row.relative) {   // the displacement is the last operand byte
                if (row.operand_bytes == 1) low = 1;
                else high = 1;
            }
            if (row.operand_bytes >= 1) atom_memory[at + 1] = low;
            if (row.operand_bytes == 2) atom_memory[at + 2] = high;
            at = uint16_t(at + 1 + row.operand_bytes);
            if (row.relative) atom_memory[at++] = one_byte[random() % one_byte.size()];
        }
        load(at, {0x4C, 0x00, 0x10});   // JMP 1000
        for (int page : {0x0A, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF})
            plain_pages[page] = PAGE_READ_PLAIN | PAGE_WRITE_PLAIN;
        fetch_window_clear();
        cpu = CpuState{0x1000, 0xFF, uint8_t(random()), uint8_t(random()), uint8_t(random()),
                       uint8_t(machine_model == MACHINE_ATOM ? 0x24 : 0x04)};
        expect_loop_matches_stepping(20000);
        memory_map_update();
    }
}

// A raised request line with I clear: the next instruction is the handler's
// at the FFFE vector, with P on the stack with B clear and bit 5 set.
TEST_P(RunLoop, TakesTheIrqLine)
{
    fresh(GetParam());
    load(0x2000, {0x58, 0xEA, 0x4C, 0x01, 0x20});   // CLI, NOP, JMP 2001
    load(0x3000, {0xE6, 0x90, 0x4C, 0x02, 0x30});   // handler: INC 90, JMP 3002
    load(0xFFFE, {0x00, 0x30});
    cpu = CpuState{0x2000, 0xFF, 0, 0, 0, 0x34};
    irq_lines |= IRQ_ATOMMC;   // a maskable line that no device of this machine drives
    run_loop_for(20);
    irq_lines = 0;
    EXPECT_EQ(atom_memory[0x90], 1);
    EXPECT_EQ(atom_memory[0x01FF], 0x20);
    EXPECT_EQ(atom_memory[0x01FE], 0x01);
    EXPECT_EQ(atom_memory[0x01FD], 0x20);   // I clear, B clear, bit 5 set
    EXPECT_TRUE(cpu.p & FLAG_I);
    EXPECT_EQ(cpu.sp, 0xFC);
}

INSTANTIATE_TEST_SUITE_P(Models, RunLoop, ::testing::Values(MACHINE_CLASSIC, MACHINE_ATOM),
                         [](const auto& info) { return info.param == MACHINE_ATOM ? "atom" : "classic"; });

}  // namespace
