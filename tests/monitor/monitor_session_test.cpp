// The monitor inside a running emulator: entered by F6, by the halt
// address and in step mode, and left by its run commands.
#include <gtest/gtest.h>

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

TEST(MonitorSession, HaltAddressStepModeAndTheRunCommands) {
    if (!atom_roms_present()) GTEST_SKIP() << "Atom ROMs not found in " << ROMS_DIR;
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

}  // namespace
