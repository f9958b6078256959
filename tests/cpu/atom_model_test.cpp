// The processor in the atom machine model, on the recording fake machine:
// cycle counts against real-chip counts, P as the chips push and pull it,
// decimal mode (table cases and a sweep of every operand against a model of
// the chips' digit adders written here), the undefined and undocumented
// opcodes, JMP (abs) at a page end; and that the classic model counts its
// base cycles.  Built once per processor.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <string>

#include "emulator/cpu/cpu.h"
#include "emulator/cpu/run_loop.h"
#include "emulator/machine/machine_model.h"
#include "emulator/machine/memory.h"
#include "tests/cpu/fake_machine.h"

namespace {

constexpr bool NMOS = VANDOR_BUILD == 8;

struct AtomModelTest : ::testing::Test {
    void SetUp() override
    {
        reset_fake_machine();
        run_control_reset();
        machine_model = MACHINE_ATOM;
        cpu = CpuState{0x1000, 0xFF, 0, 0, 0, 0x24};
        cpu_cycles = 0;
    }
    void TearDown() override { machine_model = MACHINE_CLASSIC; }
};

void load(uint16_t address, std::initializer_list<uint8_t> bytes)
{
    for (uint8_t b : bytes)
        fake_memory[address++] = b;
}

// One instruction as the run loop takes it; returns the cycles it took.
unsigned step()
{
    uint64_t before = cpu_cycles;
    uint8_t op = read_byte(cpu.pc++);
    run_control.current_opcode = op;
    execute_instruction(op);
    return unsigned(cpu_cycles - before);
}

// Real-chip counts per instruction (see the README beside them); every row
// must match.  The registers and every byte the instruction reads are given.
TEST_F(AtomModelTest, CycleCountsMatchTheRealChips)
{
    std::string path = std::string(SOURCE_DIR) + "/../shared/cpu-cycles/" + (NMOS ? "nmos6502" : "r65c02") + ".jsonl";
    std::ifstream in(path);
    if (!in)
        GTEST_SKIP() << "no real-chip cycle counts at " << path;
    int rows = 0, wrong = 0;
    std::string line, first_wrong;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        nlohmann::json row = nlohmann::json::parse(line);
        const nlohmann::json& initial = row["initial"];
        fake_bus_log.clear();
        run_control_reset();
        cpu = CpuState{initial["pc"].get<uint16_t>(), initial["s"].get<uint8_t>(), initial["a"].get<uint8_t>(),
                       initial["x"].get<uint8_t>(), initial["y"].get<uint8_t>(), initial["p"].get<uint8_t>()};
        for (const nlohmann::json& cell : initial["ram"])
            fake_memory[cell[0].get<uint16_t>()] = cell[1].get<uint8_t>();
        unsigned expected = row["cycles"].get<unsigned>();
        unsigned counted = step();
        rows++;
        if (counted != expected && wrong++ < 20)
            first_wrong += row["name"].get<std::string>() + " p=" + std::to_string(initial["p"].get<int>()) + ": "
                + std::to_string(counted) + " cycles, the chip " + std::to_string(expected) + "\n";
    }
    EXPECT_EQ(fake_invalid_opcode_reports, 0);
    EXPECT_GT(rows, 1000);
    EXPECT_EQ(wrong, 0) << first_wrong;
}

TEST_F(AtomModelTest, InterruptsAndBranchesCostTheirCycles)
{
    load(0xFFFA, {0x00, 0x20});
    enter_interrupt(0xFFFA);
    EXPECT_EQ(cpu_cycles, 7u);
    struct Case {
        uint16_t pc;
        std::initializer_list<uint8_t> bytes;
        uint8_t p;
        unsigned cycles;
    };
    const Case cases[] = {
        {0x1000, {0xD0, 0x10}, 0x24, 3},   // BNE taken, same page
        {0x1000, {0xD0, 0x10}, 0x26, 2},   // not taken
        {0x10F0, {0xD0, 0x10}, 0x24, 4},   // taken into the next page
        {0x1000, {0xD0, 0xFC}, 0x24, 4},   // taken back into the page before
    };
    for (const Case& c : cases) {
        cpu.pc = c.pc;
        cpu.p = c.p;
        load(c.pc, c.bytes);
        EXPECT_EQ(step(), c.cycles) << std::hex << c.pc << " " << int(c.bytes.begin()[1]);
    }
}

TEST_F(AtomModelTest, PhpAndBrkPushBAndBit5AndAnInterruptPushesBClear)
{
    cpu.p = 0xCB;   // N V D Z C; bit 5 and B clear as a program cannot see them
    load(0x1000, {0x08, 0x00, 0xEA});        // PHP, BRK and its signature
    load(0xFFFE, {0x00, 0x40});
    load(0xFFFA, {0x00, 0x50});
    step();
    EXPECT_EQ(fake_memory[0x01FF], 0xFB);
    step();
    EXPECT_EQ(fake_memory[0x01FC], 0xFB);
    EXPECT_EQ(fake_memory[0x01FE], 0x10);   // return address 1003, past the signature
    EXPECT_EQ(fake_memory[0x01FD], 0x03);
    EXPECT_EQ(cpu.pc, 0x4000);
    // I set, B never in P; the 65C02 clears D on entry, the NMOS part keeps it.
    EXPECT_EQ(cpu.p, NMOS ? 0xCF : 0xC7);
    cpu.p = 0x08 | 0x20;
    enter_interrupt(0xFFFA);
    EXPECT_EQ(fake_memory[0x01F9], 0x28);
    EXPECT_EQ(cpu.p, NMOS ? 0x2C : 0x24);
}

TEST_F(AtomModelTest, PlpAndRtiKeepBit5SetAndBClear)
{
    load(0x1000, {0x28, 0x40});   // PLP, RTI
    cpu.sp = 0xFE;
    fake_memory[0x01FF] = 0x00;       // bit 5 clear
    step();
    EXPECT_EQ(cpu.p, 0x20);
    cpu.sp = 0xFE;
    fake_memory[0x01FF] = 0xFF;       // B set; the stack wraps to 0100 for the address
    fake_memory[0x0100] = 0x34;
    fake_memory[0x0101] = 0x12;
    step();
    EXPECT_EQ(cpu.p, 0xEF);
    EXPECT_EQ(cpu.pc, 0x1234);
}

TEST_F(AtomModelTest, ClassicModelKeepsPAPlainByteAndCountsBaseCycles)
{
    machine_model = MACHINE_CLASSIC;
    cpu.p = 0x00;
    load(0x1000, {0x08, 0xBD, 0xFF, 0x20, 0xD0, 0x00});   // PHP, LDA 20FF,X, BNE
    cpu.x = 1;
    EXPECT_EQ(step(), 3u);
    EXPECT_EQ(fake_memory[0x01FF], 0x00);
    EXPECT_EQ(step(), 4u);   // no page-crossing cycle
    EXPECT_EQ(step(), 2u);   // nor a taken branch's
}

// The NMOS part takes JMP (xxFF)'s high byte from xx00; the 65C02 and the
// classic model from the next page.
TEST_F(AtomModelTest, JmpIndirectAtAPageEnd)
{
    load(0x1000, {0x6C, 0xFF, 0x30});
    load(0x30FF, {0x40});
    load(0x3000, {0x50});
    load(0x3100, {0x60});
    EXPECT_EQ(step(), NMOS ? 5u : 6u);
    EXPECT_EQ(cpu.pc, NMOS ? 0x5040 : 0x6040);
    machine_model = MACHINE_CLASSIC;
    cpu.pc = 0x1000;
    step();
    EXPECT_EQ(cpu.pc, 0x6040);
}

// Decimal ADC and SBC as each chip gives them.  First some cases worked out
// by hand from the digit adders (and the well-known ones: 99+01 leaves Z
// clear on the NMOS part, 79+00+C sets V).
struct DecimalCase {
    uint8_t op;         // 69 ADC #, E9 SBC #
    uint8_t a, m, carry;
    uint8_t result, flags;   // flags: N V Z C of the result
};

TEST_F(AtomModelTest, DecimalTableCases)
{
    const uint8_t N = FLAG_N, V = FLAG_V, Z = FLAG_Z, C = FLAG_C;
#if VANDOR_BUILD == 8
    const DecimalCase cases[] = {
        {0x69, 0x99, 0x01, 0, 0x00, N | C},        // binary 9A: Z clear; the sum before adjusting is A0
        {0x69, 0x79, 0x00, 1, 0x80, N | V},
        {0x69, 0x58, 0x46, 1, 0x05, N | V | C},    // 58+46+1 = 105; the sum before adjusting is A5
        {0x69, 0x80, 0x80, 0, 0x60, V | Z | C},    // binary 00: Z set though A is 60
        {0x69, 0x0F, 0x0F, 0, 0x14, 0},            // invalid digits: F+F is 1E, adjusted 24 -> 14
        {0x69, 0xFF, 0xFF, 1, 0x55, N | C},
        {0xE9, 0x00, 0x01, 1, 0x99, N},
        {0xE9, 0x46, 0x12, 1, 0x34, C},
        {0xE9, 0x40, 0x13, 1, 0x27, C},
        {0xE9, 0x0A, 0x00, 1, 0x0A, C},            // an invalid digit without a borrow stays
        {0xE9, 0x00, 0x0F, 1, 0x9B, N},            // digit by digit: low 1-6 = B, high 0-1-6 = 9
    };
#else
    const DecimalCase cases[] = {
        {0x69, 0x99, 0x01, 0, 0x00, Z | C},
        {0x69, 0x79, 0x00, 1, 0x80, N | V},
        {0x69, 0x58, 0x46, 1, 0x05, V | C},
        {0x69, 0x80, 0x80, 0, 0x60, V | C},
        {0x69, 0x0F, 0x0F, 0, 0x14, 0},
        {0x69, 0xFF, 0xFF, 1, 0x55, C},
        {0xE9, 0x00, 0x01, 1, 0x99, N},
        {0xE9, 0x46, 0x12, 1, 0x34, C},
        {0xE9, 0x40, 0x13, 1, 0x27, C},
        {0xE9, 0x0A, 0x00, 1, 0x0A, C},
        {0xE9, 0x00, 0x0F, 1, 0x8B, N},            // binary F1, less 60 and 6
    };
#endif
    for (const DecimalCase& c : cases) {
        cpu.pc = 0x1000;
        cpu.a = c.a;
        cpu.p = uint8_t(0x28 | c.carry);
        load(0x1000, {c.op, c.m});
        unsigned cycles = step();
        SCOPED_TRACE(testing::Message() << std::hex << int(c.op) << " " << int(c.a) << " " << int(c.m) << " C" << int(c.carry));
        EXPECT_EQ(cpu.a, c.result);
        EXPECT_EQ(cpu.p & 0xC3, c.flags);
        EXPECT_EQ(cpu.p & 0x3C, 0x28);
        EXPECT_EQ(cycles, NMOS ? 2u : 3u);
    }
}

// The chips' decimal adders modelled here digit by digit, each digit a
// 4-bit adder with its carry or borrow out, independently of the core's
// formulation.
struct Digits {
    uint8_t a, p;
};

Digits model_adc(uint8_t a, uint8_t m, uint8_t p)
{
    int c = p & FLAG_C;
    int lo = (a & 15) + (m & 15) + c;
    int lo_carry = lo > 9;
    if (lo_carry)
        lo += 6;
    int hi = (a >> 4) + (m >> 4) + (lo_carry || lo > 15);
    uint8_t before_high = uint8_t((hi << 4) | (lo & 15));   // the high digits not yet adjusted
    bool v = (~(a ^ m) & (a ^ before_high) & 0x80) != 0;
    if (hi > 9)
        hi += 6;
    bool carry = hi > 15;
    uint8_t result = uint8_t((hi << 4) | (lo & 15));
    uint8_t flags = p & ~(FLAG_N | FLAG_V | FLAG_Z | FLAG_C);
    flags |= (v ? FLAG_V : 0) | (carry ? FLAG_C : 0);
    if (NMOS)
        flags |= (before_high & 0x80) | (uint8_t(a + m + c) == 0 ? FLAG_Z : 0);
    else
        flags |= (result & 0x80) | (result == 0 ? FLAG_Z : 0);
    return {result, flags};
}

Digits model_sbc(uint8_t a, uint8_t m, uint8_t p)
{
    int borrow = 1 - (p & FLAG_C);
    int binary = a - m - borrow;
    int lo = (a & 15) - (m & 15) - borrow;
    uint8_t result;
    if (NMOS) {
        // Each digit borrows on its own; a digit that borrowed loses 6.
        int lo_borrow = lo < 0;
        if (lo_borrow)
            lo -= 6;
        int hi = (a >> 4) - (m >> 4) - lo_borrow;
        if (hi < 0)
            hi -= 6;
        result = uint8_t(((hi & 15) << 4) | (lo & 15));
    } else {
        // The binary difference, corrected by the borrows out of bit 3 and bit 7.
        result = uint8_t(binary - (lo < 0 ? 0x06 : 0) - (binary < 0 ? 0x60 : 0));
    }
    uint8_t flags = p & ~(FLAG_N | FLAG_V | FLAG_Z | FLAG_C);
    flags |= binary >= 0 ? FLAG_C : 0;
    flags |= ((a ^ m) & (a ^ binary) & 0x80) ? FLAG_V : 0;
    uint8_t nz_from = NMOS ? uint8_t(binary) : result;
    flags |= (nz_from & 0x80) | (nz_from == 0 ? FLAG_Z : 0);
    return {result, flags};
}

TEST_F(AtomModelTest, DecimalModeOfEveryOperandMatchesTheDigitModel)
{
    int wrong = 0;
    std::string first;
    for (int op : {0x69, 0xE9})
        for (int a = 0; a < 256; a++)
            for (int m = 0; m < 256; m++)
                for (int carry = 0; carry < 2; carry++) {
                    uint8_t p = uint8_t(0x28 | carry);
                    Digits want = op == 0x69 ? model_adc(uint8_t(a), uint8_t(m), p) : model_sbc(uint8_t(a), uint8_t(m), p);
                    cpu.pc = 0x1000;
                    cpu.a = uint8_t(a);
                    cpu.p = p;
                    fake_memory[0x1000] = uint8_t(op);
                    fake_memory[0x1001] = uint8_t(m);
                    fake_bus_log.clear();
                    step();
                    if ((cpu.a != want.a || cpu.p != want.p) && wrong++ < 10) {
                        char text[100];
                        std::snprintf(text, sizeof text, "%02X %02X %02X C%d: A=%02X P=%02X, model A=%02X P=%02X\n", op, a,
                                      m, carry, cpu.a, cpu.p, want.a, want.p);
                        first += text;
                    }
                }
    EXPECT_EQ(wrong, 0) << first;
}

// The classic model keeps its own decimal adjustment: 99+01 sets Z there.
TEST_F(AtomModelTest, ClassicDecimalStaysAsItWas)
{
    machine_model = MACHINE_CLASSIC;
    cpu.a = 0x99;
    cpu.p = 0x08;
    load(0x1000, {0x69, 0x01});
    EXPECT_EQ(step(), 2u);
    EXPECT_EQ(cpu.a, 0x00);
    EXPECT_EQ(cpu.p, 0x0B);
}

// Opcodes beyond the documented set: what each leaves in the registers and
// memory, its length and cycles.
struct OpcodeCase {
    std::initializer_list<uint8_t> bytes;   // at 1000
    uint8_t a, x, p;                        // before
    uint8_t cell;                           // 0080 before
    uint8_t want_a, want_x, want_p, want_cell;
    uint16_t want_pc;
    unsigned cycles;
};

TEST_F(AtomModelTest, OpcodesBeyondTheDocumentedSet)
{
#if VANDOR_BUILD == 8
    const OpcodeCase cases[] = {
        {{0xA7, 0x80}, 0, 0, 0x24, 0x85, 0x85, 0x85, 0xA4, 0x85, 0x1002, 3},          // LAX zp
        {{0x87, 0x80}, 0xF0, 0x3C, 0x24, 0, 0xF0, 0x3C, 0x24, 0x30, 0x1002, 3},       // SAX zp, no flags
        {{0xC7, 0x80}, 0x41, 0, 0x24, 0x42, 0x41, 0, 0x27, 0x41, 0x1002, 5},          // DCP: 42-1 = A
        {{0xE7, 0x80}, 0x10, 0, 0x25, 0x0F, 0x00, 0, 0x27, 0x10, 0x1002, 5},          // ISC: 10 - 10
        {{0x07, 0x80}, 0x01, 0, 0x24, 0x81, 0x03, 0, 0x25, 0x02, 0x1002, 5},          // SLO: C from the shift
        {{0x27, 0x80}, 0xFF, 0, 0x25, 0x40, 0x81, 0, 0xA4, 0x81, 0x1002, 5},          // RLA
        {{0x47, 0x80}, 0xFF, 0, 0x24, 0x03, 0xFE, 0, 0xA5, 0x01, 0x1002, 5},          // SRE
        {{0x67, 0x80}, 0x10, 0, 0x24, 0x03, 0x12, 0, 0x24, 0x01, 0x1002, 5},          // RRA: 10+01+C
        {{0x67, 0x80}, 0x19, 0, 0x2C, 0x02, 0x20, 0, 0x2C, 0x01, 0x1002, 5},          // RRA decimal: 19+01
        {{0x0B, 0x81}, 0xC0, 0, 0x24, 0, 0x80, 0, 0xA5, 0, 0x1002, 2},                // ANC: C = N
        {{0x4B, 0x03}, 0xFF, 0, 0x24, 0, 0x01, 0, 0x25, 0, 0x1002, 2},                // ALR
        {{0x6B, 0xFF}, 0xC0, 0, 0x25, 0, 0xE0, 0, 0xA5, 0, 0x1002, 2},                // ARR: C bit 6, V 6^5
        {{0x6B, 0xFF}, 0x80, 0, 0x24, 0, 0x40, 0, 0x65, 0, 0x1002, 2},
        {{0x6B, 0xFF}, 0x60, 0, 0x24, 0, 0x30, 0, 0x64, 0, 0x1002, 2},
        {{0x6B, 0xFF}, 0x99, 0, 0x2D, 0, 0x22, 0, 0xED, 0, 0x1002, 2},                // ARR decimal: CC -> C2 -> 22
        {{0xCB, 0x05}, 0x0F, 0x3C, 0x24, 0, 0x0F, 0x07, 0x25, 0, 0x1002, 2},          // SBX: (A&X)-imm
        {{0xEB, 0x01}, 0x05, 0, 0x25, 0, 0x04, 0, 0x25, 0, 0x1002, 2},                // SBC #
        {{0x1A}, 0, 0, 0x24, 0, 0, 0, 0x24, 0, 0x1001, 2},                            // NOPs
        {{0x80, 0x55}, 0, 0, 0x24, 0, 0, 0, 0x24, 0, 0x1002, 2},
        {{0x44, 0x80}, 0, 0, 0x24, 0, 0, 0, 0x24, 0, 0x1002, 3},
        {{0xF4, 0x80}, 0, 0, 0x24, 0, 0, 0, 0x24, 0, 0x1002, 4},
        {{0x0C, 0x80, 0x00}, 0, 0, 0x24, 0, 0, 0, 0x24, 0, 0x1003, 4},
        {{0xFC, 0xFF, 0x00}, 0, 1, 0x24, 0, 0, 1, 0x24, 0, 0x1003, 5},                // page crossed
    };
#else
    const OpcodeCase cases[] = {
        {{0x02, 0x55}, 0, 0, 0x24, 0, 0, 0, 0x24, 0, 0x1002, 2},
        {{0x03}, 0, 0, 0x24, 0, 0, 0, 0x24, 0, 0x1001, 1},
        {{0xFB}, 0, 0, 0x24, 0, 0, 0, 0x24, 0, 0x1001, 1},
        {{0xCB}, 0, 0, 0x24, 0, 0, 0, 0x24, 0, 0x1001, 1},
        {{0x44, 0x80}, 0, 0, 0x24, 0, 0, 0, 0x24, 0, 0x1002, 3},
        {{0x54, 0x80}, 0, 0, 0x24, 0, 0, 0, 0x24, 0, 0x1002, 4},
        {{0x5C, 0x00, 0x80}, 0, 0, 0x24, 0, 0, 0, 0x24, 0, 0x1003, 8},
        {{0xDC, 0x80, 0x00}, 0, 0, 0x24, 0, 0, 0, 0x24, 0, 0x1003, 4},
    };
#endif
    for (const OpcodeCase& c : cases) {
        reset_fake_machine();
        cpu = CpuState{0x1000, 0xFF, c.a, c.x, 0, c.p};
        load(0x1000, c.bytes);
        fake_memory[0x0080] = c.cell;
        SCOPED_TRACE(testing::Message() << std::hex << "opcode " << int(*c.bytes.begin()));
        EXPECT_EQ(step(), c.cycles);
        EXPECT_EQ(cpu.a, c.want_a);
        EXPECT_EQ(cpu.x, c.want_x);
        EXPECT_EQ(cpu.p, c.want_p);
        EXPECT_EQ(fake_memory[0x0080], c.want_cell);
        EXPECT_EQ(cpu.pc, c.want_pc);
        EXPECT_EQ(fake_invalid_opcode_reports, 0);
    }
}

#if VANDOR_BUILD == 8
// The opcodes that halt the chip or that no two chips do alike stay invalid.
TEST_F(AtomModelTest, HaltingAndUnstableOpcodesAreReported)
{
    for (uint8_t op : {0x02, 0x12, 0xF2, 0x8B, 0xAB, 0x93, 0x9B, 0x9C, 0x9E, 0x9F, 0xBB}) {
        reset_fake_machine();
        cpu = CpuState{0x1000, 0xFF, 0x11, 0x22, 0x33, 0x24};
        load(0x1000, {op, 0x80, 0x00});
        step();
        EXPECT_EQ(fake_invalid_opcode_reports, 1) << int(op);
        EXPECT_EQ(cpu.pc, 0x1001);
        EXPECT_EQ(cpu.a, 0x11);
    }
}
#endif

}  // namespace
