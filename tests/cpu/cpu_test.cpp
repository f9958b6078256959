// Reset, the stack, interrupt entry, BRK and RTI over several instructions,
// the opcode table and the trace line, on a recording fake machine.  Built
// once per processor.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "emulator/cpu/cpu.h"
#include "emulator/cpu/opcode_table.h"
#include "emulator/cpu/run_loop.h"
#include "emulator/machine/disk.h"
#include "emulator/machine/keyboard.h"
#include "emulator/machine/machine.h"
#include "emulator/machine/memory.h"
#include "emulator/pc/pc.h"
#include "emulator/state/settings.h"
#include "tests/cpu/fake_machine.h"

namespace {

struct CpuTest : ::testing::Test {
    void SetUp() override
    {
        reset_fake_machine();
        run_control_reset();
        cpu = CpuState{0x1000, 0xFF, 0, 0, 0, 0x04};
    }
};

// Stores straight into fake_memory, so setting up a program or vector leaves no entry in
// fake_bus_log. The 16-bit address wraps from FFFF to 0000.
void load(uint16_t address, std::initializer_list<uint8_t> bytes)
{
    for (uint8_t b : bytes)
        fake_memory[address++] = b;
}

// One instruction as the run loop takes it.
void step()
{
    // The fetch goes through read_byte and so is logged as one read. The PC must already be past
    // the opcode when the instruction executes, since operands and return addresses are counted
    // from there.
    uint8_t op = read_byte(cpu.pc++);
    run_control.current_opcode = op;
    execute_instruction(op);
}

TEST_F(CpuTest, ResetWithoutCtrlStartsAtTheAlternateBootAddress)
{
    // Every register starts with a value reset must change, so one that was left alone would show.
    cpu = CpuState{0x1234, 0x10, 0x11, 0x22, 0x33, 0xFF};
    last_scan_code = 0x43;
    irq_lines = IRQ_DISK;
    reset_cpu();
    EXPECT_EQ(cpu.pc, 0xFF3F);
    EXPECT_EQ(cpu.sp, 0xFF);
    EXPECT_EQ(cpu.p, 0x04);
    EXPECT_EQ(cpu.a, 0);
    EXPECT_EQ(cpu.x, 0);
    EXPECT_EQ(cpu.y, 0);
    EXPECT_EQ(last_scan_code, 0);
    EXPECT_FALSE(irq_lines & IRQ_DISK);
    // The whole log is compared, order included. An added access, such as a read of the vector at
    // FFFC, would fail the test.
    std::vector<FakeAccess> expected = {
        {'W', 0xB000, 0x00}, {'P', 0xB001, 0xFF}, {'P', 0xB002, 0xFF}, {'W', 0xB80C, 0x00},
        {'W', 0xBFFF, 0x07}, {'W', 0x9FFF, 0x07}, {'W', 0x00E0, 0x00},
    };
    EXPECT_EQ(fake_bus_log, expected);
}

TEST_F(CpuTest, ResetWithCtrlTakesTheResetVector)
{
    load(0xFFFC, {0x2D, 0xFF});
    // Differs from the vector's FF2D, so the PC shows which of the two sources reset used.
    settings.alt_boot_address = 0xC000;
    bios_keyboard_flags_417 = 0x04;
    reset_cpu();
    EXPECT_EQ(cpu.pc, 0xFF2D);
    // ASSERT stops the test here when the log is too short, because the next lines index into it.
    ASSERT_GE(fake_bus_log.size(), 2u);
    EXPECT_EQ(fake_bus_log[0], (FakeAccess{'R', 0xFFFC, 0x2D}));
    EXPECT_EQ(fake_bus_log[1], (FakeAccess{'R', 0xFFFD, 0xFF}));
    EXPECT_EQ(fake_bus_log.size(), 9u);   // the two vector reads, then the seven stores
}

TEST_F(CpuTest, ResetHonoursAProfilesBootAddressAndOnlyTheCtrlBit)
{
    settings.alt_boot_address = 0xC2B2;
    // 4B is 0100 1011, with bit 2 (04, Ctrl) clear. A test for any nonzero flags would wrongly
    // take the reset vector.
    bios_keyboard_flags_417 = 0x4B;   // Shift, Alt and Caps Lock, but not Ctrl
    reset_cpu();
    EXPECT_EQ(cpu.pc, 0xC2B2);
}

TEST_F(CpuTest, ResetKeepsTheRunFlags)
{
    // reset_cpu must leave run_control alone; putting those flags back is the separate job of
    // run_control_reset.
    run_control.step_mode = true;
    run_control.halt_address = 0x1234;
    reset_cpu();
    EXPECT_TRUE(run_control.step_mode);
    EXPECT_EQ(run_control.halt_address, 0x1234);
}

TEST_F(CpuTest, RunFlagsStartAtTheirProgramStartValues)
{
    run_control.break_detect = true;
    run_control.pause_ms = 7;
    run_control_reset();
    EXPECT_FALSE(run_control.step_mode || run_control.xray_mode || run_control.debug_enabled
                 || run_control.break_detect || run_control.continue_after_brk || run_control.stop_requested);
    EXPECT_EQ(run_control.halt_address, 0xFFFF);
    EXPECT_EQ(run_control.pause_ms, 0);
    EXPECT_EQ(run_control.previous_pc, 0x00FF);
}

TEST_F(CpuTest, StackWrapsBothWays)
{
    // A push stores first and then decrements, so SP 00 writes 0100 and becomes FF. The pull
    // increments first, back to 00, and reads the same cell with a single access.
    cpu.sp = 0x00;
    push_byte(0xA5);
    EXPECT_EQ(cpu.sp, 0xFF);
    EXPECT_EQ(fake_memory[0x0100], 0xA5);
    fake_bus_log.clear();
    EXPECT_EQ(pull_byte(), 0xA5);
    EXPECT_EQ(cpu.sp, 0x00);
    EXPECT_EQ(fake_bus_log, (std::vector<FakeAccess>{{'R', 0x0100, 0xA5}}));
}

TEST_F(CpuTest, InterruptEntryPushesPcAndPAndKeepsDecimal)
{
    cpu.pc = 0x1234;
    cpu.sp = 0x01;
    cpu.p = 0x08;
    load(0xFFFA, {0x00, 0x0A});
    enter_interrupt(0xFFFA);
    std::vector<FakeAccess> expected = {
        {'W', 0x0101, 0x12}, {'W', 0x0100, 0x34}, {'W', 0x01FF, 0x08},
        {'R', 0xFFFA, 0x00}, {'R', 0xFFFB, 0x0A},
    };
    EXPECT_EQ(fake_bus_log, expected);
    EXPECT_EQ(cpu.sp, 0xFE);
    EXPECT_EQ(cpu.pc, 0x0A00);
    EXPECT_EQ(cpu.p, 0x0C);   // I set, D kept, B untouched
}

TEST_F(CpuTest, BrkThenRtiLeavesBreakSetAndPhpPushesIt)
{
    cpu.pc = 0x2000;
    cpu.p = 0x00;
    load(0x2000, {0x00, 0xEA, 0x08});      // BRK, signature, PHP
    load(0xFFFE, {0x00, 0x40});
    load(0x4000, {0x40});                  // RTI
    step();
    EXPECT_EQ(cpu.pc, 0x4000);
    step();
    EXPECT_EQ(cpu.pc, 0x2002);
    // I, set on entry, is gone again because RTI restores the pushed P; B remains from BRK. SP is
    // back at FF, so the PHP that follows writes to 01FF.
    EXPECT_EQ(cpu.p, 0x10);
    step();
    EXPECT_EQ(fake_memory[0x01FF], 0x10);
}

TEST_F(CpuTest, BrkStopThenContinueInterruptsOnce)
{
    run_control.break_detect = true;
    cpu.pc = 0x2000;
    cpu.p = 0x00;
    load(0x2000, {0x00, 0x00, 0x00, 0x00});
    load(0xFFFE, {0x02, 0x20});            // the handler is the second BRK
    step();
    // A detected BRK stops without interrupting: the PC skips the signature byte, nothing is
    // pushed, and P gains B and I (10 + 04).
    EXPECT_EQ(cpu.pc, 0x2002);
    EXPECT_EQ(cpu.sp, 0xFF);
    EXPECT_EQ(cpu.p, 0x14);
#if VANDOR_BUILD == 8
    EXPECT_TRUE(run_control.stop_requested);
    EXPECT_FALSE(run_control.step_mode);
#else
    EXPECT_TRUE(run_control.step_mode);
    EXPECT_FALSE(run_control.stop_requested);
#endif
    // Lets one BRK through to the vector; the BRK clears the flag again, so the next one stops.
    run_control.continue_after_brk = true;
    step();
    // The handler is the BRK's own address, so the PC reads the same as before the step. SP
    // falling from FF to FC is what proves the interrupt was taken.
    EXPECT_EQ(cpu.pc, 0x2002);              // through FFFE
    EXPECT_EQ(cpu.sp, 0xFC);
    EXPECT_FALSE(run_control.continue_after_brk);
    step();                                 // and the next BRK stops again
    EXPECT_EQ(cpu.sp, 0xFC);
    EXPECT_EQ(cpu.pc, 0x2004);
}

// This fixture does not select the atom model, in whose tests some of these opcodes, such as 1A on
// the NMOS build, run as NOPs without a report.
TEST_F(CpuTest, InvalidOpcodeOnlyReports)
{
#if VANDOR_BUILD == 8
    const uint8_t invalid[] = {0x80, 0x1A, 0x64, 0x02, 0xFF};
#else
    const uint8_t invalid[] = {0xCB, 0xDB, 0x02, 0x5C, 0xFC};
#endif
    for (uint8_t op : invalid) {
        reset_fake_machine();
        cpu = CpuState{0x1000, 0x80, 0x11, 0x22, 0x33, 0xA5};
        load(0x1000, {op, 0x12, 0x34});
        step();
        EXPECT_EQ(fake_invalid_opcode_reports, 1) << int(op);
        // The one access is the opcode fetch; the bytes 12 and 34 after it must not be read.
        EXPECT_EQ(fake_bus_log.size(), 1u) << int(op);
        EXPECT_EQ(cpu.pc, 0x1001);
        EXPECT_EQ(cpu.sp, 0x80);
        EXPECT_EQ(cpu.a + cpu.x + cpu.y, 0x66);
        EXPECT_EQ(cpu.p, 0xA5);
    }
}

TEST(OpcodeTable, RowsDescribeTheirOpcodes)
{
    int undefined = 0;
    for (int op = 0; op < 256; op++) {
        const OpcodeInfo& row = opcode_table[op];
        EXPECT_EQ(row.opcode, op);
        bool unknown = std::strcmp(row.format, "???") == 0;
        undefined += unknown;
        if (unknown) {
            EXPECT_EQ(row.operand_bytes, 0) << op;
            EXPECT_EQ(row.relative, 0) << op;
#if VANDOR_BUILD == 8
            EXPECT_EQ(row.handler, &report_invalid_opcode) << op;
#endif
        }
        // The operand template matches the operand size.
        const char* placeholder = std::strchr(row.format, '%');
        // No placeholder means no operand, %04X means two bytes, and another placeholder one: "ASL
        // A" gives 0, "ORA @#%02X" gives 1, "JMP (#%04X)" gives 2.
        int expected_bytes = !placeholder ? 0 : std::strncmp(placeholder, "%04X", 4) == 0 ? 2 : 1;
        EXPECT_EQ(row.operand_bytes, expected_bytes) << row.format;
    }
#if VANDOR_BUILD == 8
    // 256 less the 151 documented NMOS opcodes.
    EXPECT_EQ(undefined, 105);
#else
    EXPECT_EQ(undefined, 46);
#endif
}

TEST(OpcodeTable, SampleRows)
{
    EXPECT_STREQ(opcode_table[0x09].format, "ORA @#%02X");
    EXPECT_EQ(opcode_table[0x09].operand_bytes, 1);
    EXPECT_STREQ(opcode_table[0x10].format, "BPL #%02X");
    EXPECT_EQ(opcode_table[0x10].relative, 1);
    EXPECT_STREQ(opcode_table[0x6C].format, "JMP (#%04X)");
    EXPECT_STREQ(opcode_table[0x0A].format, "ASL A");
#if VANDOR_BUILD == 8
    EXPECT_STREQ(opcode_table[0x0F].format, "???");
    EXPECT_STREQ(opcode_table[0x80].format, "???");
    EXPECT_STREQ(opcode_table[0x1A].format, "???");
#else
    EXPECT_STREQ(opcode_table[0x0F].format, "BBR0 #%04X");
    // The zero-page address and the branch offset are shown together as one little-endian word, so
    // bytes 12 05 print as #0512. With relative at 0 the trace adds no target.
    EXPECT_EQ(opcode_table[0x0F].operand_bytes, 2);
    EXPECT_EQ(opcode_table[0x0F].relative, 0);
    EXPECT_STREQ(opcode_table[0x1A].format, "INC A");
    EXPECT_STREQ(opcode_table[0x7C].format, "JMP (#%04X,X)");
#endif
}

struct TraceTest : CpuTest {};

// Traces the instruction at pc without executing it. Only the console text is cleared, not
// fake_bus_log, so a test that counts accesses over several calls must clear the log itself. The
// result is empty when the trace goes to settings.debug_file.
std::string trace_at(uint16_t pc, std::initializer_list<uint8_t> bytes)
{
    cpu.pc = pc;
    load(pc, bytes);
    fake_console_output.clear();
    write_trace_line();
    return fake_console_output;
}

std::string next_part(const std::string& line)
{
    // 7 is the length of " Next: ". A line without it comes back whole, so a failed comparison
    // shows all of it.
    size_t at = line.find(" Next: ");
    return at == std::string::npos ? line : line.substr(at + 7);
}

TEST_F(TraceTest, ScreenLineForAnImmediateLoad)
{
    // A capital letter marks a set flag: P 04 gives only I.
    EXPECT_EQ(trace_at(0x1000, {0xA9, 0x41}),
              "\rPC:1000 Op:A9  A:00 X:00 Y:00 SP:FF P:04 sv.bdIzc Next: LDA @#41\r\n");
}

TEST_F(TraceTest, RegistersAndFlags)
{
    cpu = CpuState{0, 0x80, 0x12, 0x34, 0x56, 0xFF};
    EXPECT_EQ(trace_at(0x2000, {0xEA}), "\rPC:2000 Op:EA  A:12 X:34 Y:56 SP:80 P:FF SV.BDIZC Next: NOP\r\n");
    // Bit 5 has no letter; its place is a dot whether it is set or clear.
    cpu.p = 0x20;
    EXPECT_EQ(trace_at(0x2000, {0xEA}), "\rPC:2000 Op:EA  A:12 X:34 Y:56 SP:80 P:20 sv.bdizc Next: NOP\r\n");
}

TEST_F(TraceTest, OperandsAndBranchTargets)
{
    struct Case {
        uint16_t pc;
        std::initializer_list<uint8_t> bytes;
        const char* next;
    };
    // Branch offsets are signed and count from the next instruction: at 1000, FE is 1002 - 2 =
    // 1000 and 80 is 1002 - 80 = 0F82. The target wraps to 16 bits, so FFF0 + 2 + 20 gives 0012.
    const Case cases[] = {
        {0x1000, {0xD0, 0xFE}, "BNE #FE -> #1000\r\n"},
        {0x1000, {0xD0, 0x80}, "BNE #80 -> #0F82\r\n"},
        {0x1000, {0xD0, 0x7F}, "BNE #7F -> #1081\r\n"},
        {0xFFF0, {0x10, 0x20}, "BPL #20 -> #0012\r\n"},
        {0x1000, {0xB1, 0x80}, "LDA (#80),Y\r\n"},
        {0x1000, {0x9D, 0x34, 0x12}, "STA #1234,X\r\n"},
        {0x1000, {0x6C, 0xFF, 0x12}, "JMP (#12FF)\r\n"},
        {0x1000, {0x00}, "BRK\r\n"},
#if VANDOR_BUILD == 8
        {0x1000, {0x0F, 0x12, 0x05}, "???\r\n"},
        {0x1000, {0x80, 0x10}, "???\r\n"},
#else
        {0x1000, {0x0F, 0x12, 0x05}, "BBR0 #0512\r\n"},
        {0x1000, {0x80, 0x10}, "BRA #10 -> #1012\r\n"},
        {0x1000, {0x1A}, "INC A\r\n"},
#endif
    };
    for (const Case& c : cases)
        EXPECT_EQ(next_part(trace_at(c.pc, c.bytes)), c.next);
}

TEST_F(TraceTest, ReadsOnlyTheInstructionsBytesWrappingAtTheTop)
{
    // The operand of the instruction at FFFF, which must be fetched from 0000 and not from beyond
    // the 64K.
    load(0x0000, {0x77});
    EXPECT_EQ(next_part(trace_at(0xFFFF, {0xA9})), "LDA @#77\r\n");
    EXPECT_EQ(fake_bus_log, (std::vector<FakeAccess>{{'R', 0xFFFF, 0xA9}, {'R', 0x0000, 0x77}}));
    fake_bus_log.clear();
    trace_at(0x3000, {0xE8, 0xFF});
    EXPECT_EQ(fake_bus_log.size(), 1u);   // INX: the opcode alone
}

TEST_F(TraceTest, DebugFileGetsTextLinesEndingInLineFeeds)
{
    settings.debug_file = std::tmpfile();
    ASSERT_NE(settings.debug_file, nullptr);
    trace_at(0x1000, {0xA9, 0x41});
    trace_at(0x1002, {0xD0, 0xFE});
    EXPECT_EQ(fake_console_output, "");
    // Repositioning is required between writing and reading the same stream.
    std::rewind(settings.debug_file);
    char text[256] = {};
    size_t length = std::fread(text, 1, sizeof text - 1, settings.debug_file);
    std::fclose(settings.debug_file);
    // The setting must not keep pointing to the closed file, or a later trace would write to it.
    settings.debug_file = nullptr;
    EXPECT_EQ(std::string(text, length),
              "PC:1000 Op:A9  A:00 X:00 Y:00 SP:FF P:04 sv.bdIzc Next: LDA @#41\n"
              "PC:1002 Op:D0  A:00 X:00 Y:00 SP:FF P:04 sv.bdIzc Next: BNE #FE -> #1002\n");
}

#if VANDOR_BUILD == 8
TEST_F(TraceTest, F4DoesNotPause)
{
    last_scan_code = 0x3E;
    fake_key_script = {0x3E};
    trace_at(0x1000, {0xEA});
    EXPECT_EQ(fake_key_polls, 0u);
}
#else
TEST_F(TraceTest, F4PausesUntilPressedAndReleasedAgain)
{
    last_scan_code = 0x3E;
    // still held, released, a stray key, pressed again, released
    fake_key_script = {0x3E, 0x3E, 0, 0, 0x1E, 0, 0x3E, 0x3E, 0, 0};
    trace_at(0x1000, {0xEA});
    // The wait has three phases: release at poll 3, a new press at poll 7, release at poll 9. The
    // stray 1E at poll 5 does not count as the press, and the last 0 is left unread.
    EXPECT_EQ(fake_key_polls, 9u);   // returns at the second release
    EXPECT_EQ(last_scan_code, 0);
}

TEST_F(TraceTest, NoPauseWithoutF4)
{
    // A different key's scan code is held, so only an exact match with 3E may start the wait.
    last_scan_code = 0x3D;
    trace_at(0x1000, {0xEA});
    EXPECT_EQ(fake_key_polls, 0u);
}

// With the host's keyboard handler in place nothing would ever change
// last_scan_code, so a held F4 must not start a wait that cannot end.
TEST_F(TraceTest, NoPauseWhileTheHostHandlerIsInstalled)
{
    last_scan_code = 0x3E;
    fake_handler_installed = false;
    trace_at(0x1000, {0xEA});
    EXPECT_EQ(fake_key_polls, 0u);
}
#endif

}  // namespace
