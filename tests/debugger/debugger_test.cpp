// The monitor's debugger commands in both builds: symbols in the
// disassembly, breakpoints and watchpoints with their conditions and hit
// counts, the step commands, the history and the writer of a byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "emulator/cpu/cpu.h"
#include "emulator/cpu/run_loop.h"
#include "emulator/machine/memory.h"
#include "emulator/monitor/breakpoints.h"
#include "emulator/monitor/debugger.h"
#include "emulator/monitor/monitor.h"
#include "emulator/cpu/symbols.h"
#include "emulator/pc/host_keyboard.h"
#include "tests/debugger/debugger_fixture.h"
#include "tests/monitor/test_host.h"

void debugger_fixture(int row) {
    static std::string directory;
    if (directory.empty()) {
        directory = enter_scratch_directory();
        std::string command = std::string("cp '") + TESTS_DIR + "/program.asm' . && '" BIN_DIR "/plex' -65 -b -s -q program.asm program.bin > plex.out";
        if (std::system(command.c_str()) != 0) ADD_FAILURE() << "plex failed";
    }
    fresh_machine(row);
    debugger_reset();
    symbols_clear();
    std::vector<uint8_t> image = read_file(directory + "/program.bin");
    EXPECT_EQ(image.size(), 0x17u);
    for (size_t i = 0; i < image.size(); i++) atom_memory[0x2900 + i] = image[i];
    cpu = CpuState{0x2900, 0xFF, 0x00, 0x00, 0x00, 0x04};
}

std::string screen_text() {
    std::string text;
    for (const std::string& row : screen_rows(1, 25)) text += row + "\n";
    return text;
}

bool screen_shows(const std::string& text) { return screen_text().find(text) != std::string::npos; }

namespace {

using Rows = std::vector<std::string>;

class Debugger : public ::testing::Test {
protected:
    void SetUp() override { debugger_fixture(); }
    void TearDown() override { debugger_reset(); }
    // Type `setup`, leave the monitor, run until a stop brings it back, and
    // then type `at_stop` there (ending with q).  In vandor8 the monitor is
    // the home screen, and g runs the machine from inside it.
    void run_to_stop(const std::string& setup, const std::string& at_stop = "") {
#if VANDOR_BUILD == 8
        type_text((setup + "g\r" + at_stop + "q\r").c_str());
        maintenance_monitor();
#else
        type_text((setup + "c\r" + at_stop + "q\r").c_str());
        maintenance_monitor();
        run_cpu();
        restore_keyboard_handler();
#endif
    }
};

TEST_F(Debugger, DisassemblyShowsLabelsWithSymbolsAndTheMaintenanceFormatWithout) {
    type_text("u 2902\rm program.sym\ru 2902\r");
#if VANDOR_BUILD != 8
    type_text("c\r");
#else
    type_text("q\r");
#endif
    maintenance_monitor();
    std::string text = screen_text();
    // Without symbols, exactly the maintenance listing.
    EXPECT_NE(text.find("2902: E8       -> INX\n2903: 8E 1629  -> STX #2916\n2906: 20 0F29  -> JSR #290F\n"
                        "2909: E0   05  -> CPX @#05\n290B: D0   F5  -> BNE #F5 -> #2902\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("4 symbols loaded from 'program.sym'"), std::string::npos) << text;
    EXPECT_NE(text.find("-u 2902\nLOOP:\n2902: E8       -> INX\n2903: 8E 1629  -> STX COUNT\n"
                        "2906: 20 0F29  -> JSR SHOW\n2909: E0   05  -> CPX @#05\n"
                        "290B: D0   F5  -> BNE #F5 -> LOOP\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("SHOW:\n290F: AD 1629  -> LDA COUNT\n"), std::string::npos) << text;
}

TEST_F(Debugger, LabelsStandForAddressesInTheMaintenanceCommands) {
    ASSERT_TRUE(symbols_load("program.sym", nullptr, 0));
    atom_memory[0x2916] = 0x5A;
    type_text("d COUNT\rh SHOW\rr pc LOOP\rw o.bin COUNT 1\r");
#if VANDOR_BUILD != 8
    type_text("c\r");
#else
    type_text("q\r");
#endif
    maintenance_monitor();
    EXPECT_TRUE(screen_shows("2916: 5A ")) << screen_text();
    EXPECT_EQ(run_control.halt_address, 0x290F);
    EXPECT_EQ(cpu.pc, 0x2902);
    EXPECT_EQ(read_file("o.bin"), (std::vector<uint8_t>{0x5A}));
}

TEST_F(Debugger, BreakpointByLabelStopsWithItsLine) {
    run_to_stop("m program.sym\rk SHOW\r");
    EXPECT_TRUE(screen_shows("Breakpoint 1 at 290F SHOW, hit 1")) << screen_text();
    EXPECT_EQ(cpu.x, 1);
}

TEST_F(Debugger, ConditionsAndHitCountsDecideTheStop) {
    struct Case { const char* definition; uint8_t x; uint32_t hits; };
    const Case cases[] = {
        {"k 290F X=3", 3, 1},             // only the third pass meets it
        {"k 290F #4", 4, 4},              // the fourth hit stops
        {"k 290F [2916]>=2&A=1", 2, 1},   // memory and register together (A from the first pass)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        debugger_fixture();
        run_to_stop(std::string(c.definition) + "\r");
        EXPECT_EQ(cpu.x, c.x);
        EXPECT_EQ(breakpoints[0].hits, c.hits);
    }
    // C is never set on the way into SHOW: the run goes on to the BRK.
    debugger_fixture();
    run_to_stop("k 290F C=1\rkbrk\r");
    EXPECT_TRUE(screen_shows("BRK at 290D")) << screen_text();
    EXPECT_EQ(breakpoints[0].hits, 0u);
}

TEST_F(Debugger, ListEnableDisableDelete) {
    type_text("k 2902\rk 290F A=0\rkoff 1\rk\rkon 1\rkdel 2\rk\rkdel 7\r");
#if VANDOR_BUILD != 8
    type_text("c\r");
#else
    type_text("q\r");
#endif
    maintenance_monitor();
    std::string text = screen_text();
    EXPECT_NE(text.find("  1 exec   off 2902  hits 0\n  2 exec   on  290F A=0  hits 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("-k\n  1 exec   on  2902  hits 0\nStop at BRK OFF"), std::string::npos) << text;
    EXPECT_NE(text.find("** No breakpoint 7 **"), std::string::npos) << text;
    EXPECT_EQ(breakpoint_count(), 1);
    // A disabled breakpoint does not stop the run.
    debugger_fixture();
    run_to_stop("k 2909\rkoff 1\rkbrk\r");
    EXPECT_TRUE(screen_shows("BRK at 290D")) << screen_text();
    EXPECT_EQ(breakpoints[0].hits, 0u);
}

TEST_F(Debugger, WriteWatchpointNamesTheInstructionAddressAndValue) {
    run_to_stop("m program.sym\rkw 0200-0201 A=2\r");
    EXPECT_TRUE(screen_shows("Watchpoint 1: 2912 wrote 02 to 0200")) << screen_text();
    EXPECT_EQ(atom_memory[0x0200], 2);
    EXPECT_EQ(breakpoints[0].hits, 1u);   // the first write (A=1) did not meet the condition
}

TEST_F(Debugger, ReadWatchpointOnTheCounter) {
    run_to_stop("kr 2916 #2\r");
    EXPECT_TRUE(screen_shows("Watchpoint 1: 290F read 02 from 2916")) << screen_text();
}

TEST_F(Debugger, HistoryAndTheWriterOfAByte) {
    // (The BIOS queue holds 64 keys: the symbols come without typing.)
    ASSERT_TRUE(symbols_load("program.sym", nullptr, 0));
    run_to_stop("i on 1000\rk 290D\r", "i 3\ry 0200\ry 2916\ry 01FF\riw h.txt\r");
    std::string text = screen_text();
    EXPECT_NE(text.find("0200: last written by the instruction at 2912"), std::string::npos) << text;
    EXPECT_NE(text.find("2916: last written by the instruction at 2903\n"), std::string::npos) << text;
    // The stack, which the debugger watches apart from the decoder: the JSR.
    EXPECT_NE(text.find("01FF: last written by the instruction at 2906\n"), std::string::npos) << text;
    // The last three before the stop at 290D.
    EXPECT_NE(text.find("2915 60 A:05 X:05 Y:00 SP:FD P:04 RTS\n2909 E0 A:05 X:05 Y:00 SP:FF P:04 CPX\n"
                        "290B D0 A:05 X:05 Y:00 SP:FF P:07 BNE\n"),
              std::string::npos)
        << text;
    std::vector<uint8_t> dump = read_file("h.txt");
    std::string lines(dump.begin(), dump.end());
    EXPECT_EQ(lines.substr(0, lines.find('\n')), "2900 A2 A:00 X:00 Y:00 SP:FF P:04 LDX  START");
    // LDX, then five passes of eight instructions.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1 + 5 * 8);
}

// kint: the disk controller's request, taken through FFFA, stops the run
// at the handler's first instruction.
TEST_F(Debugger, StopAtAnInterrupt) {
    const uint8_t code[] = {
        0xA9, 0x13, 0x8D, 0x00, 0x0A,   // LDA @#13; STA #0A00: read data
        0xA9, 0x00, 0x8D, 0x01, 0x0A,   // three parameters
        0x8D, 0x01, 0x0A, 0x8D, 0x01, 0x0A,
        0x4C, 0x10, 0x30,               // JMP #3010
    };
    for (size_t i = 0; i < sizeof code; i++) atom_memory[0x3000 + i] = code[i];
    atom_memory[0x2950] = 0x40;   // RTI
    atom_memory[0xFFFA] = 0x50;
    atom_memory[0xFFFB] = 0x29;
    cpu.pc = 0x3000;
    cpu.p = 0x00;   // I clear: the request interrupts
    run_to_stop("kint\r");
    EXPECT_TRUE(screen_shows("Interrupt through FFFA to 2950 (from 300D)")) << screen_text();
}

// Step over, step out and run to: vandor stops back in its monitor, whose
// register line shows where; vandor8 runs them from its home screen.
TEST_F(Debugger, StepOverStepOutAndRunTo) {
    struct Case { const char* keys; uint16_t pc; };
    const Case cases[] = {
        {"a 2906\rn\r", 0x2909},     // the JSR runs whole
        {"a 2902\rn\r", 0x2903},     // anything else: one instruction
        {"a 2912\ro\r", 0x2909},     // out of SHOW, back after the JSR
        {"m program.sym\ra SHOW\ro\r", 0x2909},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        debugger_fixture();
        type_text((std::string(c.keys) + "q\r").c_str());
        maintenance_monitor();
#if VANDOR_BUILD == 8
        EXPECT_EQ(cpu.pc, c.pc);
#else
        run_cpu();
        restore_keyboard_handler();
        char expected[32];
        snprintf(expected, sizeof expected, "\nPC:%04X Op:", c.pc);
        EXPECT_TRUE(screen_shows(expected)) << screen_text();
#endif
    }
    debugger_fixture();
    type_text("a SHOW\rq\r");   // no symbols loaded: no address
    maintenance_monitor();
    EXPECT_TRUE(screen_shows("** a <addr> **")) << screen_text();
}

TEST(Conditions, ParseAndHold) {
    debugger_fixture();
    cpu = CpuState{0x1234, 0xF0, 0x41, 0x11, 0x00, 0x81};
    atom_memory[0x0200] = 0xFF;
    struct Case { const char* text; bool valid, holds; };
    const Case cases[] = {
        {"A=41", true, true}, {"a==41", true, true}, {"A!=41", true, false}, {"X>10", true, true},
        {"X<=10", true, false}, {"SP>=F0", true, true}, {"PC=1234", true, true}, {"[0200]=FF", true, true},
        {"[0200]<>FF", true, false}, {"C=1", true, true}, {"N=1", true, true}, {"Z=1", true, false},
        {"C=2", false, false}, {"A=100", false, false}, {"Q=1", false, false}, {"A", false, false},
        {"[0200=FF", false, false}, {"A=", false, false}, {"A=4G", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Condition condition;
        ASSERT_EQ(condition_parse(c.text, &condition), c.valid);
        if (c.valid) {
            EXPECT_EQ(condition_holds(condition), c.holds);
        }
    }
}

TEST(Symbols, FileFormsAndFaults) {
    debugger_fixture();
    write_text_file("good.sym", "START             2900\nAS LOOP._INNER     C:2905\n\n");
    char error[300];
    ASSERT_TRUE(symbols_load("good.sym", error, sizeof error)) << error;
    uint16_t value;
    EXPECT_TRUE(symbol_value("loop._inner", &value));
    EXPECT_EQ(value, 0x2905);
    EXPECT_STREQ(symbol_at(0x2900), "START");
    // A bad line refuses the whole file and names it; what was loaded stays.
    write_text_file("bad.sym", "ONE  1000\nTWO 12G4\n");
    EXPECT_FALSE(symbols_load("bad.sym", error, sizeof error));
    EXPECT_STREQ(error, "bad.sym line 2: not a symbol (NAME  HEX)");
    EXPECT_EQ(symbols_count(), 2);
    EXPECT_EQ(symbol_at(0x1000), nullptr);
    EXPECT_FALSE(symbols_load("missing.sym", error, sizeof error));
    EXPECT_STREQ(error, "missing.sym: No such file or directory");
}

}  // namespace
