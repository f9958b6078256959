// The monitor inside a running emulator: entered by F6, by the halt
// address and in step mode, and left by its run commands.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/monitor/test_host.h"
#include "tests/monitor/vandor_run.h"

namespace {

using Lines = std::vector<std::string>;

bool begins(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The register lines of the screen, in order, cut after the PC and opcode
// and from " Next:" on, since A to P are whatever the kernel left.
Lines register_lines(const std::string& file) {
    Lines found;
    for (const std::string& line : text_lines(file))
        if (begins(line, "PC:"))
            found.push_back(line.substr(0, 14) + line.substr(line.find(" Next:")));
    return found;
}

std::string last_text_line(const std::string& file) {
    Lines lines = text_lines(file);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines.empty() ? std::string() : lines.back();
}

TEST(MonitorSession, HaltAddressStepModeAndTheRunCommands) {
    if (!atom_roms_present()) GTEST_SKIP() << "Atom ROMs not found in " << ROMS_DIR;
    enter_scratch_directory();
    int status = run_vandor_script(
        "wait 2000000\n"
        "key F5\n"                       // debug checks on
        "key F6\n"
        "text entry.txt\n"
        "type e 3000\\r\n"
        "type ea ea 4c 00 30\\r\n"       // NOP; NOP; JMP 3000
        "type h 3001\\r\n"
        "type g 3000\\r\n"
        "text halted.txt\n"
        "type t\\r\n"
        "text stepped.txt\n"
        "type s\\r\n"
        "type c\\r\n"
        "text again.txt\n"
        "type f\\r\n"                    // on without the checks
        "wait 20000\n"
        "text fast.txt\n"
        "key F6\n"
        "type t\\r\n"                    // step mode, but no checks
        "wait 20000\n"
        "text waiting.txt\n"
        "key F5\n"
        "text traced.txt\n"
        "mem 3000 5 code.bin\n"
        "type q\\r\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file("code.bin"), (std::vector<uint8_t>{0xEA, 0xEA, 0x4C, 0x00, 0x30}));

    Lines entry = text_lines("entry.txt");
    ASSERT_GE(entry.size(), 3u);
    EXPECT_TRUE(begins(entry[0], "PC:")) << entry[0];
    EXPECT_EQ(entry[1], "-" + std::string(58, ' ') + "Xray mode OFF");
    EXPECT_EQ(entry[2], std::string(59, ' ') + "BreakDetect OFF");

    // g clears the screen and starts on its bottom row, so each entry
    // scrolls the register lines up.
    const std::string halt = "PC:3001 Op:EA  Next: NOP";
    const std::string jump = "PC:3002 Op:4C  Next: JMP #3000";
    EXPECT_EQ(register_lines("halted.txt"), (Lines{halt}));
    EXPECT_EQ(text_lines("halted.txt").back(), "-");
    EXPECT_EQ(register_lines("stepped.txt"), (Lines{halt, jump}));
    EXPECT_EQ(register_lines("again.txt"), (Lines{halt, jump, halt}));
    EXPECT_EQ(register_lines("fast.txt"), (Lines{halt, jump, halt}));
    Lines waiting = register_lines("waiting.txt");
    ASSERT_EQ(waiting.size(), 4u);
    EXPECT_EQ(register_lines("traced.txt").size(), 5u);
    EXPECT_EQ(text_lines("traced.txt").back(), "-");
}

// Without an h command the halt address is FFFF: a loop through FFFF
// stops there as soon as F5 turns the debug checks on.
TEST(MonitorSession, DefaultHaltAddressIsFFFF) {
    enter_scratch_directory();
    write_file("jump.bin", {0x4C, 0xFF, 0xFF});   // 0000: JMP FFFF
    write_file("nop.bin", {0xEA});                // FFFF: NOP
    write_text_file("VANDOR.INI", "[VANDOR9]\nALTBOOT = 0000\nADDRESS = 0000\nLOADBIN = jump.bin\n"
                                  "ADDRESS = FFFF\nLOADBIN = nop.bin\n");
    write_text_file("script.txt", "wait 1000\nkey F5\nwait 1000\ntype h\\r\ntext halt.txt\ntype q\\r\n");
    int status = std::system(BIN_DIR "/vandor --script=script.txt >output.txt 2>&1");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The run started on row 1, so the monitor's lines share their rows
    // with the status lines.
    Lines halt = text_lines("halt.txt");
    ASSERT_GE(halt.size(), 2u);
    EXPECT_TRUE(begins(halt[0], "PC:FFFF Op:EA  A:00 X:00 Y:00 SP:FF P:04 sv.bdIzc Next: NOP")) << halt[0];
    EXPECT_TRUE(begins(halt[1], "-hHalt at : FFFF ")) << halt[1];
}

// vandor8's monitor is its home screen: it runs the machine itself and
// only q leaves it, which ends the program.
TEST(MonitorSession, Build08RunsTheMachineFromTheMonitor) {
    if (!atom_roms_present()) GTEST_SKIP() << "Atom ROMs not found in " << ROMS_DIR;
    enter_scratch_directory();
    int status = run_vandor_script(
        "key Space\n"                   // past "Press any key to continue"
        "text entry.txt\n"
        "type t\\r\n"
        "text traced.txt\n"
        "type r pc 3000\\r\n"
        "type e 3000\\r\n"
        "type ea ea 4c 00 30\\r\n"
        "type h 3002\\r\n"
        "type g\\r\n"                  // runs up to the halt address
        "text halted.txt\n"
        "type r\\r\n"
        "text registers.txt\n"
        "type f\\r\n"                  // runs until the File I/O menu's Q
        "wait 20000\n"
        "key F2\n"
        "type q\n"
        "text back.txt\n"
        "type q\\r\n"
        "wait 100000\n"
        "text never.txt\n",
        "vandor8", "-m");
    EXPECT_EQ(status, 0);
    Lines entry = text_lines("entry.txt");
    ASSERT_GE(entry.size(), 14u);
    EXPECT_EQ(entry[9], "*****  Maintenance mode *****" + std::string(30, ' ') + "Step mode OFF");
    EXPECT_EQ(entry[10], std::string(59, ' ') + "Xray mode OFF");
    EXPECT_EQ(entry[11], std::string(59, ' ') + "BreakDetect OFF");
    EXPECT_EQ(entry[12], "PC:FF3F Op:A2  A:00 X:00 Y:00 SP:FF P:04 sv.bdIzc Next: LDX @#17");
    EXPECT_EQ(entry[13], "-");
    // t executes one instruction in place and shows the next.
    EXPECT_EQ(text_lines("traced.txt")[13],
              "PC:FF41 Op:BD  A:00 X:17 Y:00 SP:FF P:04 sv.bdIzc Next: LDA #FF9A,X");
    EXPECT_EQ(last_text_line("halted.txt"), "-");
    Lines registers = register_lines("registers.txt");
    ASSERT_EQ(registers.size(), 1u);
    EXPECT_EQ(registers[0], "PC:3002 Op:4C  Next: JMP #3000");
    EXPECT_EQ(last_text_line("back.txt"), "-");
}

}  // namespace
